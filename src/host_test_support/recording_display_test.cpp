#include "host_test_support/recording_display.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace rlx::fakes {
namespace {

TEST(RecordingDisplayTest, KeepsACopyOfTheLastPicture) {
  RecordingDisplay display;
  std::vector<uint8_t> cells(80 * 25 * 2, 0);
  cells[0] = 'H';
  cells[2] = 'i';
  host::ScreenView view;
  view.cells = cells;
  view.cursorRow = 3;
  display.Show(view);
  cells[0] = 'X';  // the display must not keep looking at the memory
  EXPECT_EQ(display.showCount(), 1);
  EXPECT_EQ(display.Text(1, 1, 2), "Hi");
  EXPECT_EQ(display.last().cursorRow, 3);
}

}  // namespace
}  // namespace rlx::fakes
