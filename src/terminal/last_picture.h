#pragma once
#include <string>

#include "host/display.h"
#include "terminal/attribute_colours.h"
#include "terminal/terminal_glyphs.h"

namespace rlx::terminal {

// The program's last picture for the terminal's normal screen once it has been given back, in plain
// text with SGR colour codes, so that it stays visible after the run, as the screen stayed on the
// PC. Each row is cut to `width` columns, ends with a reset and CR LF, and drops its trailing
// blanks on black. Rows are written down to the last row with something visible or to the
// program's cursor, whichever is lower: the shell then continues on the cursor's row when that row
// is empty, as the PC's prompt did, else on the line after it, and never over the picture. An
// empty picture writes nothing: the shell continues where it was.
// With inPlace (a terminal without an alternate screen, where the picture is still on the screen)
// the text starts at the top-left corner and erases what
// is below it. The glyphs are written in the terminal's character set.
std::string LastPictureText(const host::ScreenView& view, int width, ColourSupport support, bool inPlace,
                            const TerminalGlyphs& glyphs);

}  // namespace rlx::terminal
