#include "pc/video_bios.h"

#include <algorithm>

#include "pc/bios_data.h"
#include "pc/memory.h"

namespace rlx::pc {

namespace {

constexpr uint16_t kBlankCell = 0x0720;  // a blank, light grey on black
constexpr uint16_t kCursorHidden = 0x2000;
constexpr uint16_t kMonoCursorShape = 0x0B0C;
constexpr uint16_t kColourCursorShape = 0x0607;

}  // namespace

VideoBios::VideoBios(Memory& memory, AdapterModel& adapter) : memory_(memory), adapter_(adapter) {}

void VideoBios::Reset() {
  constexpr uint16_t data = bios::kDataSegment;
  memory_.Write8(data, bios::kVideoMode, adapter_.videoMode());
  memory_.Write16(data, bios::kColumns, kColumns);
  memory_.Write16(data, bios::kRegenLength, kRegenLength);
  memory_.Write16(data, bios::kPageStart, 0);
  for (uint8_t page = 0; page < 8; ++page) SetCursorPosition(page, 0, 0);
  memory_.Write16(data, bios::kCursorShape, adapter_.videoMode() == 7 ? kMonoCursorShape : kColourCursorShape);
  memory_.Write8(data, bios::kActivePage, 0);
  memory_.Write16(data, bios::kCrtPort, adapter_.crtPort());
  // Only the EGA and later BIOSes keep the row count.
  const auto kind = adapter_.kind();
  const bool keepsRows = kind != AdapterKind::Mda && kind != AdapterKind::Hercules && kind != AdapterKind::Cga;
  memory_.Write8(data, bios::kRows, keepsRows ? kRows - 1 : 0);

  const uint16_t paragraphs = kRegenLength >> 4;
  for (int page = 0; page < adapter_.pageCount(); ++page) {
    const auto segment = static_cast<uint16_t>(adapter_.videoSegment() + page * paragraphs);
    memory_.Fill16(segment, 0, kBlankCell, kColumns * kRows);
  }
}

VideoBios::ModeInfo VideoBios::GetMode() const {
  constexpr uint16_t data = bios::kDataSegment;
  return {memory_.Read8(data, bios::kVideoMode), memory_.Read8(data, bios::kColumns),
          memory_.Read8(data, bios::kActivePage)};
}

void VideoBios::SetActivePage(uint8_t page) {
  if (page >= adapter_.pageCount()) return;
  constexpr uint16_t data = bios::kDataSegment;
  memory_.Write8(data, bios::kActivePage, page);
  memory_.Write16(data, bios::kPageStart, static_cast<uint16_t>(page * memory_.Read16(data, bios::kRegenLength)));
}

AdapterModel::DisplayCombination VideoBios::ReadDisplayCombination() const {
  return adapter_.ReadDisplayCombination();
}

AdapterModel::EgaInformation VideoBios::ReadEgaInformation() const {
  return adapter_.ReadEgaInformation();
}

void VideoBios::ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  bottom = std::min<uint8_t>(bottom, kRows - 1);
  right = std::min<uint8_t>(right, kColumns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (lines == 0 || lines > height) lines = static_cast<uint8_t>(height);
  const uint16_t segment = ActivePageSegment();
  auto offset = [](int row, int column) { return static_cast<uint16_t>((row * kColumns + column) * 2); };
  for (int row = top; row + lines <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      memory_.Write16(segment, offset(row, column), memory_.Read16(segment, offset(row + lines, column)));
    }
  }
  const auto blank = static_cast<uint16_t>(attribute << 8 | ' ');
  for (int row = bottom - lines + 1; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) memory_.Write16(segment, offset(row, column), blank);
  }
}

void VideoBios::SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  if (page >= 8) return;
  memory_.Write16(bios::kDataSegment, static_cast<uint16_t>(bios::kCursorPositions + 2 * page),
                  static_cast<uint16_t>(row << 8 | column));
}

VideoBios::CursorPosition VideoBios::GetCursorPosition(uint8_t page) const {
  if (page >= 8) return {0, 0};
  const uint16_t word = memory_.Read16(bios::kDataSegment, static_cast<uint16_t>(bios::kCursorPositions + 2 * page));
  return {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF)};
}

void VideoBios::SetCursorVisible(bool visible) {
  const uint16_t shape = memory_.Read16(bios::kDataSegment, bios::kCursorShape);
  memory_.Write16(bios::kDataSegment, bios::kCursorShape,
                  static_cast<uint16_t>(visible ? shape & ~kCursorHidden : shape | kCursorHidden));
}

bool VideoBios::CursorVisible() const {
  return (memory_.Read16(bios::kDataSegment, bios::kCursorShape) & kCursorHidden) == 0;
}

uint16_t VideoBios::ActivePageSegment() const {
  const uint8_t page = memory_.Read8(bios::kDataSegment, bios::kActivePage);
  const uint16_t paragraphs = memory_.Read16(bios::kDataSegment, bios::kRegenLength) >> 4;
  return static_cast<uint16_t>(adapter_.videoSegment() + page * paragraphs);
}

}  // namespace rlx::pc
