#pragma once
#include <optional>
#include <string>

namespace rlx::terminal {

// Where the terminal says its cursor is, from the top-left corner, counting from 0.
struct CursorPosition {
  int row = 0;
  int column = 0;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// Takes the first cursor position report ("ESC [ row ; column R", counting from 1) out of what the
// terminal sent, leaving the bytes before and after it (keys typed meanwhile) in `received`.
// Nothing, and `received` as it was, while no whole report has arrived.
std::optional<CursorPosition> TakeCursorReport(std::string& received);

}  // namespace rlx::terminal
