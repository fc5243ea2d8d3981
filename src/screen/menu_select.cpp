#include <algorithm>

#include "pc/machine.h"
#include "screen/fixed_width.h"
#include "screen/highlight_window.h"
#include "screen/page_surface.h"
#include "screen/toolkit.h"

namespace rlx::screen {

namespace {

// The slot arithmetic of the window was laid out for item columns below 256.
constexpr int kMaxSlotColumns = 255;

struct MenuLayout {
  const std::string* items;  // item 1
  size_t itemWidth;
  int columns;
  int columnGap;
  int topRow;
  int leftColumn;
  uint8_t normalAttr;
  uint8_t highlightAttr;
};

void DrawMenu(Screen& screen, const PageSurface& surface, const MenuLayout& layout,
              const HighlightWindow& window) {
  const int rows = window.rowsPerColumn;
  const int slotStep = static_cast<int>(layout.itemWidth) + layout.columnGap;
  const int width = static_cast<int>(layout.itemWidth);
  // Only slot rows on the screen are visited; the rest would be cut away anyway.
  const int firstRow = std::max(0, 1 - layout.topRow);
  const int lastRow = std::min(rows - 1, surface.rows - layout.topRow);
  for (int c = 0; c < layout.columns && c < kMaxSlotColumns; ++c) {
    const int column = layout.leftColumn + c * slotStep;
    for (int r = firstRow; r <= lastRow; ++r) {
      const int item = window.firstVisible + c * rows + r;
      const int row = layout.topRow + r;
      if (item <= window.itemCount) {
        const uint8_t attribute = item == window.current ? layout.highlightAttr : layout.normalAttr;
        const std::string& text = layout.items[item - 1];
        PutTextOnPage(screen, surface, row, column, attribute, FixedWidth(text, layout.itemWidth));
      } else {
        FillOnPage(screen, surface, row, column, Cell{' ', layout.normalAttr}, width);
      }
    }
  }
}

}  // namespace

// Calls outside the menu's limits are made safe rather than refused: fewer than one row or
// column counts as one; an initial choice outside 1 to itemCount is brought to the nearest item;
// items shorter than the first are shown padded with blanks; slots or parts of slots beyond the
// screen are not stored. A choice of 0 or less on entry is an empty menu: every slot is blank,
// the arrow keys do nothing, and the first other key returns with choice 0.
void MenuSelect(Screen& screen, const std::string& items, const int16_t& initialChoice, int16_t& choice,
                int16_t& key, const int16_t& normalAttr, const int16_t& highlightAttr,
                const int16_t& rowsPerColumn, const int16_t& columns, const int16_t& columnGap,
                const int16_t& topRow, const int16_t& leftColumn) {
  EnsureDetected(screen);
  const PageSurface surface = BiosPageSurface(screen, std::nullopt);

  const MenuLayout layout{&items,
                          items.size(),
                          std::max<int>(columns, 1),
                          columnGap,
                          topRow,
                          leftColumn,
                          static_cast<uint8_t>(normalAttr & 0xFF),
                          static_cast<uint8_t>(highlightAttr & 0xFF)};
  HighlightWindow window;
  window.itemCount = std::max<int>(choice, 0);
  window.rowsPerColumn = std::max<int>(rowsPerColumn, 1);
  window.windowSize = window.rowsPerColumn * layout.columns;
  window.current = window.itemCount == 0 ? 0 : std::clamp<int>(initialChoice, 1, window.itemCount);
  window.firstVisible =
      window.current == 0 ? 1 : window.current - (window.current - 1) % window.windowSize;

  const auto redraw = [&] { DrawMenu(screen, surface, layout, window); };
  redraw();
  const int16_t endingKey = TrackHighlight(screen.machine.keyboard(), window, redraw);
  choice = static_cast<int16_t>(window.current);
  key = endingKey;
}

}  // namespace rlx::screen
