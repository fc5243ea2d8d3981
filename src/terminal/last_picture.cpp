#include "terminal/last_picture.h"

#include <algorithm>

#include "host/cp437.h"

namespace rlx::terminal {

using host::ScreenView;

namespace {

struct Cell {
  uint8_t character;
  CellStyle style;
  bool visible;     // something can be seen: a glyph in a colour other than its background
  bool plainBlank;  // nothing at all: not visible, black background, no reverse or underline
};

bool ShowsGlyph(uint8_t character, const CellStyle& style, ColourSupport support) {
  if (style.invisible || host::Cp437Glyph(character) == U' ') return false;
  if (support == ColourSupport::None || style.reverse) return true;
  return style.foreground != style.background || (support == ColourSupport::Eight && style.bold);
}

Cell CellAt(const ScreenView& view, int row, int column, ColourSupport support) {
  const size_t index = (static_cast<size_t>(row) * view.columns + column) * 2;
  Cell cell;
  cell.character = view.cells[index];
  cell.style = StyleOfAttribute(view.cells[index + 1], view.monochrome, support);
  cell.visible = ShowsGlyph(cell.character, cell.style, support) || cell.style.underline;
  const bool blackBackground = support == ColourSupport::None || cell.style.background == 0;
  cell.plainBlank = !cell.visible && blackBackground && !cell.style.reverse;
  return cell;
}

bool RowHasVisible(const ScreenView& view, int row, ColourSupport support) {
  for (int column = 0; column < view.columns; ++column) {
    if (!CellAt(view, row, column, support).plainBlank) return true;
  }
  return false;
}

// One row whole, in the PC's colours to its last column, so that a light terminal theme shows
// the same row as a dark one; a reset ends it before the line end.
std::string RowText(const ScreenView& view, int row, int width, ColourSupport support, const TerminalGlyphs& glyphs) {
  std::string text;
  std::string current;
  for (int column = 0; column < width; ++column) {
    const Cell cell = CellAt(view, row, column, support);
    const std::string sgr = SgrOf(cell.style, support);
    if (sgr != current) {
      text += sgr;
      current = sgr;
    }
    text += cell.style.invisible ? std::string(" ") : glyphs.AsText(cell.character);
  }
  return text + "\x1b[0m";
}

}  // namespace

std::string LastPictureText(const ScreenView& view, int width, ColourSupport support, bool inPlace,
                            const TerminalGlyphs& glyphs) {
  const size_t needed = static_cast<size_t>(view.rows) * view.columns * 2;
  if (view.rows <= 0 || view.columns <= 0 || view.cells.size() < needed) return {};
  // Erasing the rest of a row that fills the terminal would erase its last cell instead.
  const bool roomBeyond = width > view.columns;
  width = std::clamp(width, 0, view.columns);

  int lastRow = -1;
  for (int row = 0; row < view.rows; ++row) {
    if (RowHasVisible(view, row, support)) lastRow = row;
  }
  const int cursorRow = std::clamp(view.cursorRow, 0, view.rows - 1);
  const int promptRow = RowHasVisible(view, cursorRow, support) ? cursorRow + 1 : cursorRow;
  const int rowsToWrite = lastRow < 0 ? 0 : std::max(lastRow + 1, promptRow);

  std::string text = inPlace ? "\x1b[H" : "";
  for (int row = 0; row < rowsToWrite; ++row) {
    text += RowText(view, row, width, support, glyphs);
    if (inPlace && roomBeyond) text += "\x1b[K";
    text += "\r\n";
  }
  if (inPlace) text += "\x1b[J";
  return text;
}

}  // namespace rlx::terminal
