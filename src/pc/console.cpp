/*
 * Draws text straight into the active page of video memory as pairs of character and attribute,
 * and copies the cursor to the video BIOS after each move. Write feeds WriteChar, which calls
 * LineEnd first when the cursor waits past column 80. SetColor changes only what is drawn or
 * blanked afterwards.
 */
#include "pc/console.h"

#include <algorithm>

#include "pc/bios_data.h"
#include "pc/memory.h"
#include "pc/video_bios.h"

namespace rlx::pc {

namespace {
constexpr int kRows = VideoBios::kRows;
constexpr int kColumns = VideoBios::kColumns;
}  // namespace

Console::Console(Memory& memory, VideoBios& video) : memory_(memory), video_(video) {}

void Console::Clear() {
  video_.ScrollUp(0, attribute_, 0, 0, kRows - 1, kColumns - 1);
  Locate(1, 1);
}

void Console::Locate(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
  StoreCursor();
}

void Console::SetCursorVisible(bool visible) {
  cursorVisible_ = visible;
  video_.SetCursorVisible(visible);
}

void Console::SetColor(int foreground, int background) {
  const int blink = (foreground & 0x10) != 0 ? 0x80 : 0;
  attribute_ = static_cast<uint8_t>(blink | (background & 0x07) << 4 | (foreground & 0x0F));
}

void Console::Write(std::string_view text) {
  for (const char c : text) WriteChar(static_cast<uint8_t>(c));
}

void Console::WriteChar(uint8_t character) {
  if (column_ > kColumns) LineEnd();
  // Each cell takes two bytes, row after row: row 5, column 25 gives (4 * 80 + 24) * 2 = 688.
  const auto offset = static_cast<uint16_t>(((row_ - 1) * kColumns + (column_ - 1)) * 2);
  const uint16_t segment = video_.ActivePageSegment();
  memory_.Write8(segment, offset, character);
  memory_.Write8(segment, static_cast<uint16_t>(offset + 1), attribute_);
  ++column_;
  StoreCursor();
}

void Console::LineEnd() {
  if (row_ >= kScrollRows) {
    video_.ScrollUp(1, attribute_, 0, 0, kScrollRows - 1, kColumns - 1);
    row_ = kScrollRows;
  } else {
    ++row_;
  }
  column_ = 1;
  StoreCursor();
}

void Console::StoreCursor() {
  const uint8_t page = video_.GetMode().activePage;
  // The BIOS counts from 0 and gets no column past the edge, so a waiting 81 is stored as 79, just
  // like column 80.
  video_.SetCursorPosition(page, static_cast<uint8_t>(row_ - 1), static_cast<uint8_t>(std::min(column_, kColumns) - 1));
}

}  // namespace rlx::pc
