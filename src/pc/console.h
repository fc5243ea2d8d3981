#pragma once
#include <cstdint>
#include <string_view>

namespace rlx::pc {

class Memory;
class VideoBios;

// The program's console: clears, places the cursor, sets colours, writes text and ends lines,
// all into the active page of video memory. A line end on row 24 scrolls rows 1 to 24 up by one;
// row 25 is never scrolled. Rows and columns count from 1.
//
// Every byte written is shown as its glyph; only LineEnd moves to a new line. After a character
// lands in column 80 the cursor waits past the edge: the next character goes to column 1 of the
// next row (scrolling as a line end would), while a line end right then moves down only once.
// A line end on row 25 scrolls rows 1 to 24 and leaves the cursor at row 24, column 1, so the
// text that follows stays readable and row 25 keeps what it shows.
// The cursor is kept in the BIOS data area as well, for the host to show.
class Console {
 public:
  static constexpr int kScrollRows = 24;

  Console(Memory& memory, VideoBios& video);
  void Clear();                              // whole screen to blanks in the current colours; cursor 1,1
  void Locate(int row, int column);          // kept within 1-25 and 1-80
  void SetCursorVisible(bool visible);
  // attribute = background (0-7) x 16 + foreground (0-15); a foreground of 16-31 blinks (the
  // colour less 16, with bit 7 set), a background of 8-15 shows as 0-7.
  void SetColor(int foreground, int background);
  void Write(std::string_view text);         // character by character; column 81 wraps to the next row
  void WriteChar(uint8_t character);
  void LineEnd();
  int row() const { return row_; }
  int column() const { return column_; }     // 81 while the cursor waits past the right edge
  bool cursorVisible() const { return cursorVisible_; }
  uint8_t attribute() const { return attribute_; }

 private:
  void StoreCursor();
  Memory& memory_;
  VideoBios& video_;
  int row_ = 1;
  int column_ = 1;
  bool cursorVisible_ = true;
  uint8_t attribute_ = 0x07;
};

}  // namespace rlx::pc
