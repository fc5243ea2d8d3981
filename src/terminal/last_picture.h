#pragma once
#include <string>

#include "host/display.h"
#include "terminal/attribute_colours.h"
#include "terminal/terminal_glyphs.h"

namespace rlx::terminal {

// The program's last picture for the terminal's normal screen once it has been given back, in plain
// text with SGR colour codes, so that it stays visible after the run, as the screen stayed on the
// PC. Each row is cut to `width` columns and written whole, every cell in the PC's colours (so a
// light terminal theme shows the picture as a dark one does), then a reset and CR LF. Rows are
// written down to the last row with something visible or to the program's cursor, whichever is
// lower: the shell then continues on the cursor's row when that row is empty, as the PC's prompt
// did, else on the line after it, and never over the picture. An empty picture writes nothing:
// the shell continues where it was.
// With inPlace (a terminal whose alternate screen did not hold the program's picture, which is
// then still on the screen) the text starts at the top-left corner, erases what is right of each
// row and below the last in the terminal's own colours. The glyphs are written in the terminal's
// character set.
std::string LastPictureText(const host::ScreenView& view, int width, ColourSupport support, bool inPlace,
                            const TerminalGlyphs& glyphs);

}  // namespace rlx::terminal
