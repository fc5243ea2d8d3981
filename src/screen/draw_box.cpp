#include "pc/machine.h"
#include "screen/page_surface.h"
#include "screen/toolkit.h"
#include "screen/video_primitives.h"

namespace rlx::screen {

namespace {

struct FrameSet {
  uint8_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};

FrameSet FrameFor(uint8_t style) {
  switch (style) {
    case 1: return {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9};  // single line
    case 2: return {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC};  // double line
    case 3: return {0xCD, 0xB3, 0xD5, 0xB8, 0xD4, 0xBE};  // double horizontal, single vertical
    case 4: return {0xC4, 0xBA, 0xD6, 0xB7, 0xD3, 0xBD};  // single horizontal, double vertical
    default: return {style, style, style, style, style, style};
  }
}

constexpr int16_t kActivePage = -1;
constexpr uint8_t kKeepAttributes = 255;

}  // namespace

// A box below three rows or three columns, or with its right or bottom line before its left or
// top one, has no frame to draw, and a page the adapter lacks has no memory to draw in: such calls
// store nothing. A box reaching beyond the screen is drawn where it lies on the screen.
void DrawBox(Screen& screen, const int16_t& topRow, const int16_t& leftColumn, const int16_t& bottomRow,
             const int16_t& rightColumn, const int16_t& frameStyle, const int16_t& attribute,
             const int16_t& page) {
  EnsureDetected(screen);
  pc::Machine& machine = screen.machine;
  std::optional<uint8_t> pageNumber;
  if (page != kActivePage) pageNumber = static_cast<uint8_t>(page & 0xFF);
  const PageSurface surface = BiosPageSurface(screen, pageNumber);
  if (surface.page >= machine.adapter().pageCount()) return;
  if (bottomRow < topRow + 2 || rightColumn < leftColumn + 2) return;

  const FrameSet frame = FrameFor(static_cast<uint8_t>(frameStyle & 0xFF));
  const auto attributeByte = static_cast<uint8_t>(attribute & 0xFF);
  const uint16_t snowPort = screen.globals.snowPort;
  const auto store = [&](int row, int column, uint8_t character) {
    if (!surface.Contains(row, column)) return;
    if (attributeByte == kKeepAttributes) {
      VideoPutByte(machine, surface.At(row, column), snowPort, character);
    } else {
      VideoPutCell(machine, surface.At(row, column), snowPort, Cell{character, attributeByte});
    }
  };
  const auto line = [&](int row, uint8_t left, uint8_t right) {
    store(row, leftColumn, left);
    for (int column = leftColumn + 1; column < rightColumn; ++column) store(row, column, frame.horizontal);
    store(row, rightColumn, right);
  };

  line(topRow, frame.topLeft, frame.topRight);
  for (int row = topRow + 1; row < bottomRow; ++row) {
    store(row, leftColumn, frame.vertical);
    store(row, rightColumn, frame.vertical);
  }
  line(bottomRow, frame.bottomLeft, frame.bottomRight);
}

}  // namespace rlx::screen
