#pragma once
#include <optional>
#include <string_view>

namespace rlx::terminal {

// Where the terminal says its cursor is, from the top-left corner, counting from 0.
struct CursorPosition {
  int row = 0;
  int column = 0;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// The position a whole control sequence reports when it is a cursor position report
// ("ESC [ row ; column R", counting from 1); nothing for any other sequence.
std::optional<CursorPosition> CursorReportOf(std::string_view sequence);

}  // namespace rlx::terminal
