#pragma once
#include <cstdint>
#include <vector>

#include "pc/store_observer.h"

namespace rlx::pc {

struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;
  friend bool operator==(const FarPtr&, const FarPtr&) = default;
};

// The PC's 1 MiB of memory. Linear address = segment x 16 + offset, wrapping at 1 MiB; a word
// is two bytes, low byte first, each byte address wrapping on its own.
class Memory {
 public:
  static constexpr uint32_t kSize = 1u << 20;
  static uint32_t Linear(uint16_t segment, uint16_t offset) {
    return ((uint32_t{segment} << 4) + offset) & (kSize - 1);
  }

  explicit Memory(StoreObserver* observer = nullptr);
  uint8_t Read8(uint16_t segment, uint16_t offset) const;
  uint16_t Read16(uint16_t segment, uint16_t offset) const;
  void Write8(uint16_t segment, uint16_t offset, uint8_t value);
  void Write16(uint16_t segment, uint16_t offset, uint16_t value);
  uint8_t ReadLinear(uint32_t linear) const { return bytes_[linear & (kSize - 1)]; }
  void WriteLinear(uint32_t linear, uint8_t value);
  const uint8_t* Data() const { return bytes_.data(); }

 private:
  std::vector<uint8_t> bytes_;
  StoreObserver* observer_;
};

}  // namespace rlx::pc
