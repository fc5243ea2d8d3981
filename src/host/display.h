#pragma once
#include <cstdint>
#include <span>

namespace rlx::host {

// A view of the emulated PC's active text page, straight out of its video memory. The display
// only shows it; it never keeps a copy of its own as the truth.
struct ScreenView {
  std::span<const uint8_t> cells;  // rows x columns cells, each a character byte then an attribute byte
  int rows = 25;
  int columns = 80;
  int cursorRow = 0;     // 0-based
  int cursorColumn = 0;  // 0-based
  bool cursorVisible = true;
  bool monochrome = false;  // attributes mean underline/intense/reverse instead of colours
};

// Called from the emulated PC's thread only. Never fails: a display that cannot show the picture
// (a terminal gone) says so at the next key wait, by HostShutdown.
class Display {
 public:
  virtual ~Display() = default;
  // Makes the terminal show exactly this picture. The view's cells are the PC's, lent for the
  // call: a display that needs them later copies them.
  virtual void Show(const ScreenView& view) = 0;
};

}  // namespace rlx::host
