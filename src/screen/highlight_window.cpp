/*
 * Moves the highlight over a windowed list. TrackHighlight reads keys and hands arrows to
 * MoveHighlight, which changes the shared HighlightWindow; EndingKey turns the first other key
 * into the result.
 */
#include "screen/highlight_window.h"

#include <algorithm>

#include "pc/keyboard.h"
#include "pc/scan_codes.h"

namespace rlx::screen {

namespace {

using pc::scan::kDown;
using pc::scan::kLeft;
using pc::scan::kRight;
using pc::scan::kUp;

bool IsArrow(pc::BiosKey key) {
  // Num Lock digits share the arrows' scan codes, so the character must be 0.
  return key.character == 0 &&
         (key.scan == kUp || key.scan == kDown || key.scan == kLeft || key.scan == kRight);
}

}  // namespace

bool MoveHighlight(HighlightWindow& window, uint8_t scan) {
  // Without this, Up on an empty list would take current from 0 to -1.
  if (window.itemCount < 1) return false;
  int& current = window.current;
  int& first = window.firstVisible;
  const int rows = window.rowsPerColumn;
  switch (scan) {
    case kDown:
      if (current == window.itemCount) return false;
      ++current;
      // With 3 rows, size 6 and first 1, item 7 scrolls first to 4.
      if (current - first >= window.windowSize) first += rows;
      return true;
    case kUp:
      if (current == 1) return false;
      --current;
      if (current < first) first -= rows;
      return true;
    case kLeft:
      if (current > rows) {
        current -= rows;
        if (current < first) first -= rows;
      } else {
        current = 1;
        first = 1;
      }
      return true;
    case kRight:
      // Right on the last item still returns true, so it redraws.
      current = std::min(current + rows, window.itemCount);
      if (current - first >= window.windowSize) first += rows;
      return true;
    default:
      return false;
  }
}

int16_t EndingKey(pc::BiosKey key) {
  if (key.character != 0) return key.character;
  return static_cast<int16_t>(-key.scan);
}

int16_t TrackHighlight(pc::Keyboard& keyboard, HighlightWindow& window,
                       const std::function<void()>& redraw) {
  for (;;) {
    const pc::BiosKey key = keyboard.Read();
    if (!IsArrow(key)) return EndingKey(key);
    if (MoveHighlight(window, key.scan)) redraw();
  }
}

}  // namespace rlx::screen
