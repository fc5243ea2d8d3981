#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "pc/memory_blocks.h"
#include "pc/store_observer.h"

namespace rlx::pc {

struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;
  friend bool operator==(const FarPtr&, const FarPtr&) = default;
};

// The PC's 1 MiB of memory. Linear address = segment x 16 + offset, wrapping at 1 MiB; a word
// is two bytes, low byte first, each byte address wrapping on its own. Every memory starts all
// zero. A memory built over kept blocks gives its bytes back when it is gone, zeroed again where
// they were written: a batch run builds a fresh PC for each file, and most of its MiB is never
// touched.
class Memory {
 public:
  static constexpr uint32_t kSize = 1u << 20;
  static constexpr uint32_t kPageSize = 1u << 12;  // the unit in which written bytes are zeroed again
  static uint32_t Linear(uint16_t segment, uint16_t offset) {
    return ((uint32_t{segment} << 4) + offset) & (kSize - 1);
  }

  explicit Memory(StoreObserver* observer = nullptr, MemoryBlocks* blocks = nullptr);
  ~Memory();
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;
  // Defined here, so that the many small accesses of the BIOS, DOS and video code inline.
  uint8_t Read8(uint16_t segment, uint16_t offset) const { return bytes_.get()[Linear(segment, offset)]; }
  // The high byte of a word lies at the next offset of the same segment: an offset of FFFFh
  // wraps to 0000h, as on the 8086.
  uint16_t Read16(uint16_t segment, uint16_t offset) const {
    const uint8_t low = Read8(segment, offset);
    const uint8_t high = Read8(segment, static_cast<uint16_t>(offset + 1));
    return static_cast<uint16_t>(low | (high << 8));
  }
  void Write8(uint16_t segment, uint16_t offset, uint8_t value) { WriteLinear(Linear(segment, offset), value); }
  void Write16(uint16_t segment, uint16_t offset, uint16_t value) {
    Write8(segment, offset, static_cast<uint8_t>(value & 0xFF));
    Write8(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
  }
  // As `count` Write16 of the value at offset, offset + 2, ...; in one pass where no observer
  // watches and nothing wraps (the video pages are cleared this way).
  void Fill16(uint16_t segment, uint16_t offset, uint16_t value, uint32_t count);
  uint8_t ReadLinear(uint32_t linear) const { return bytes_.get()[linear & (kSize - 1)]; }
  void WriteLinear(uint32_t linear, uint8_t value) {
    linear &= kSize - 1;
    bytes_.get()[linear] = value;
    written_[linear / kPageSize] = true;
    if (observer_) observer_->Stored(linear);
  }
  const uint8_t* Data() const { return bytes_.get(); }

 private:
  MemoryBlocks* blocks_;  // where the bytes came from and go back to; null: their own
  ZeroBytes bytes_;
  std::array<bool, kSize / kPageSize> written_{};  // the pages a store has reached
  StoreObserver* observer_;
};

}  // namespace rlx::pc
