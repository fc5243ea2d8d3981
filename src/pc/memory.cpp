#include "pc/memory.h"

namespace rlx::pc {

Memory::Memory(StoreObserver* observer) : bytes_(kSize, 0), observer_(observer) {}

uint8_t Memory::Read8(uint16_t segment, uint16_t offset) const { return bytes_[Linear(segment, offset)]; }

// The high byte of a word lies at the next offset of the same segment: an offset of FFFFh wraps
// to 0000h, as on the 8086.
uint16_t Memory::Read16(uint16_t segment, uint16_t offset) const {
  const uint8_t low = Read8(segment, offset);
  const uint8_t high = Read8(segment, static_cast<uint16_t>(offset + 1));
  return static_cast<uint16_t>(low | (high << 8));
}

void Memory::Write8(uint16_t segment, uint16_t offset, uint8_t value) {
  WriteLinear(Linear(segment, offset), value);
}

void Memory::Write16(uint16_t segment, uint16_t offset, uint16_t value) {
  Write8(segment, offset, static_cast<uint8_t>(value & 0xFF));
  Write8(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void Memory::WriteLinear(uint32_t linear, uint8_t value) {
  linear &= kSize - 1;
  bytes_[linear] = value;
  if (observer_) observer_->Stored(linear);
}

}  // namespace rlx::pc
