#pragma once
#include <cstdint>
#include <string_view>

namespace rlx::pc {

class Memory;
class VideoBios;

// The program's console: clears, places the cursor, sets colours, writes text and ends lines,
// all into the active page of video memory. A line end on row 24 scrolls rows 1 to 24 up by one;
// row 25 is never scrolled. Rows and columns count from 1.
class Console {
 public:
  Console(Memory& memory, VideoBios& video);
  void Clear();                              // whole screen to blanks in the current colours; cursor 1,1
  void Locate(int row, int column);
  void SetCursorVisible(bool visible);
  void SetColor(int foreground, int background);
  void Write(std::string_view text);         // character by character; column 81 wraps to the next row
  void WriteChar(uint8_t character);
  void LineEnd();
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  uint8_t attribute() const { return attribute_; }

 private:
  Memory& memory_;
  VideoBios& video_;
  int row_ = 1;
  int column_ = 1;
  bool cursorVisible_ = true;
  uint8_t attribute_ = 0x07;
};

}  // namespace rlx::pc
