#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/display.h"

namespace rlx::fakes {

// A display that keeps a copy of the last picture it was asked to show and counts the requests.
class RecordingDisplay : public host::Display {
 public:
  struct Picture {
    std::vector<uint8_t> cells;  // character, attribute, ... as in the view
    int rows = 0, columns = 0;
    int cursorRow = 0, cursorColumn = 0;  // 0-based
    bool cursorVisible = true;
    bool monochrome = false;
  };

  void Show(const host::ScreenView& view) override;
  int showCount() const { return showCount_; }
  const Picture& last() const { return last_; }
  // From the last picture; rows and columns count from 1. Empty before the first Show.
  std::string Text(int row, int column, int length) const;

 private:
  Picture last_;
  int showCount_ = 0;
};

}  // namespace rlx::fakes
