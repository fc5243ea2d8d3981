#include "host_test_support/recording_display.h"

namespace rlx::fakes {

void RecordingDisplay::Show(const host::ScreenView& view) {
  last_.cells.assign(view.cells.begin(), view.cells.end());
  last_.rows = view.rows;
  last_.columns = view.columns;
  last_.cursorRow = view.cursorRow;
  last_.cursorColumn = view.cursorColumn;
  last_.cursorVisible = view.cursorVisible;
  last_.monochrome = view.monochrome;
  ++showCount_;
}

std::string RecordingDisplay::Text(int row, int column, int length) const {
  std::string text;
  for (int i = 0; i < length; ++i) {
    const auto index = static_cast<size_t>(((row - 1) * last_.columns + (column - 1 + i)) * 2);
    if (index >= last_.cells.size()) break;
    text.push_back(static_cast<char>(last_.cells[index]));
  }
  return text;
}

}  // namespace rlx::fakes
