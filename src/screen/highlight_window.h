#pragma once
// The highlight bar over a list shown in a window of whole columns, as the menu and the file
// picker move it with the arrow keys. Items count from 1; the window scrolls by one column.
#include <cstdint>
#include <functional>

#include "pc/bios_key.h"

namespace rlx::pc { class Keyboard; }

namespace rlx::screen {

struct HighlightWindow {
  int itemCount = 0;      // 0: an empty list, on which the arrow keys do nothing
  int rowsPerColumn = 1;  // at least 1
  int windowSize = 1;     // rowsPerColumn x columns
  int current = 1;        // the highlighted item; 0 for an empty list
  int firstVisible = 1;   // the item in the window's first slot: 1 + a multiple of rowsPerColumn
};

// Moves the bar for an arrow key's scan code; returns whether the window must be drawn again.
// Down on the last item and Up on the first change nothing; there is no wrap-around.
bool MoveHighlight(HighlightWindow& window, uint8_t scan);

// The key that ends a menu or picker: its character code when that is not 0, otherwise minus its
// scan code (so 0 for a key whose two codes are both 0).
int16_t EndingKey(pc::BiosKey key);

// Reads keys, moving the bar and calling redraw after every move that needs it, until a key other
// than the four arrows arrives; returns that key as EndingKey gives it.
int16_t TrackHighlight(pc::Keyboard& keyboard, HighlightWindow& window,
                       const std::function<void()>& redraw);

}  // namespace rlx::screen
