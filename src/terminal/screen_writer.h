#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "terminal/attribute_colours.h"
#include "terminal/terminal_glyphs.h"

namespace rlx::terminal {

// What one cell of the terminal shows: a code page 437 glyph (a blank as ' ') in a style.
struct ShownCell {
  uint8_t glyph = ' ';
  CellStyle style;
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};

// Writes pictures to the terminal through its terminfo description, sending only what differs
// from what the terminal shows already, and keeping the terminal's attributes from one picture to
// the next: a change of colour or attribute is sent once, when a cell needs it, never undone at
// the end of a picture. The terminal's own state is only reset when it is handed back (`Leave`).
//
// The capabilities are those of the terminal description current when it is made (setupterm).
// Colours go out as setaf/setab, both in one sequence when both are plain SGR without
// sub-parameters (never in direct colour); bold, underline,
// reverse and blinking as bold, smul, rev and blink, switched off together by sgr0; line drawing
// through smacs/rmacs and acsc, or + - | # when the terminal has none.
class ScreenWriter {
 public:
  ScreenWriter(ColourSupport support, const TerminalGlyphs& glyphs);

  // The terminal's size; what it shows is then unknown.
  void SetSize(int rows, int columns);
  // What the terminal shows, its attributes and its cursor are unknown (after a stop, a resize):
  // the next picture clears the screen and is sent whole.
  void Forget();

  // Makes the terminal show `cells` (rows x columns, from the top-left corner; a larger terminal
  // shows black beyond them, written as blanks where the terminal does not erase in the colours
  // set) and the cursor, appending the bytes to send to `out`.
  void Draw(const std::vector<ShownCell>& cells, int rows, int columns, int cursorRow, int cursorColumn,
            bool cursorShown, std::string& out);
  // A cleared screen with these lines of plain text from the top, the cursor hidden.
  void DrawText(const std::vector<std::string>& lines, std::string& out);

  const std::string& enter() const { return enter_; }  // to the program's screen
  // Back to the terminal's own attributes, the cursor shown, the normal screen.
  std::string Leave() const;
  const std::string& bell() const { return bell_; }
  bool alternateScreen() const { return !enter_.empty(); }
  // The request for a cursor position report (u7), empty when the description has none.
  const std::string& askCursor() const { return askCursor_; }
  std::string CursorAt(int row, int column) const;  // an absolute move there

 private:
  struct Pen {  // the terminal's current attributes
    bool known = false;
    bool coloursKnown = false;
    CellStyle style;
    bool lineDrawing = false;
  };

  void SetPen(const CellStyle& style, bool lineDrawing, std::string& out);
  void MoveTo(int row, int column, std::string& out);
  bool RewriteUpTo(const std::vector<ShownCell>& cells, int row, int column, std::string& out);
  bool NeedsSending(const std::vector<ShownCell>& cells, int row, int column) const;
  int FirstChange(const std::vector<ShownCell>& cells, int row, int columns) const;
  bool InPen(const ShownCell& cell) const;
  char DrawnLineCharacter(const ShownCell& cell) const;
  void DrawCell(const ShownCell& cell, std::string& out);
  void DrawRow(const std::vector<ShownCell>& cells, int row, int columns, std::string& out);
  void Reset(std::string& out);
  void Clear(int rows, int columns, std::string& out);
  void FillBeyond(int rows, int columns, std::string& out);
  void SetCursorShown(bool shown, std::string& out);

  ColourSupport support_;
  const TerminalGlyphs& glyphs_;
  struct AxisMoves {  // the cursor's moves along a row or a column
    std::string absolute, forward, backward, forward1, backward1, home;
    std::optional<std::string> Shortest(int from, int to) const;
  };

  // Capabilities; empty when the terminal lacks one.
  std::string cup_;
  AxisMoves horizontal_, vertical_;
  std::string sgr0_, bold_, smul_, rev_, blink_, smacs_, rmacs_, civis_, cnorm_, clear_;
  std::string setaf_, setab_;
  std::string enter_, leave_, bell_, askCursor_;
  char lineDrawing_[128] = {};  // acsc: the terminal's character for each line-drawing letter
  bool backColourErase_ = false;
  bool autoMargins_ = false;
  bool newlineGlitch_ = false;
  bool moveInStandout_ = false;

  int screenRows_ = 0, screenColumns_ = 0;
  bool screenKnown_ = false;
  std::vector<ShownCell> shown_;  // what the terminal shows, for the picture's rows x columns
  std::vector<bool> shownKnown_;
  int shownColumns_ = 0;
  Pen pen_;
  int cursorRow_ = -1, cursorColumn_ = -1;  // -1: unknown
  int cursorShown_ = -1;                    // -1: unknown
};

}  // namespace rlx::terminal
