/*
 * Combines the BIOS page size with a page number into a segment, and a row and column into an
 * offset within it, keeping each result in 8 or 16 bits.
 */
#include "screen/video_address.h"

#include "pc/bios_data.h"

namespace rlx::screen {

uint16_t PageParagraphs(const pc::Memory& memory) {
  return static_cast<uint16_t>(memory.Read16(pc::bios::kDataSegment, pc::bios::kRegenLength) >> 4);
}

uint16_t PageBase(uint16_t videoSegment, uint8_t page, uint16_t pageParagraphs) {
  return static_cast<uint16_t>(videoSegment + page * pageParagraphs);
}

uint8_t BytesPerRow(uint8_t columns) { return static_cast<uint8_t>(2 * columns); }

uint16_t CellOffset(int row, int column, uint8_t bytesPerRow) {
  // Row 258 gives 257, whose low byte is 1, so it addresses row 2.
  const auto rowByte = static_cast<uint8_t>(row - 1);
  return static_cast<uint16_t>(rowByte * bytesPerRow + (column - 1) * 2);
}

}  // namespace rlx::screen
