#pragma once
// How a drawing routine turns a display page, a row and a column into a place in video memory.
#include <cstdint>

#include "pc/memory.h"

namespace rlx::screen {

// Paragraphs in one display page: the regen buffer length at 0040:004C, shifted right by 4.
uint16_t PageParagraphs(const pc::Memory& memory);

// videoSegment + page x pageParagraphs, in 16-bit segment arithmetic.
uint16_t PageBase(uint16_t videoSegment, uint8_t page, uint16_t pageParagraphs);

// 2 x the reported column count, held in one byte (exact up to 127 columns).
uint8_t BytesPerRow(uint8_t columns);

// (row - 1) x bytesPerRow + (column - 1) x 2, rows and columns from 1. The product is formed from
// the low byte of row - 1, so rows up to 256 are exact.
uint16_t CellOffset(int row, int column, uint8_t bytesPerRow);

}  // namespace rlx::screen
