#pragma once
#include <cstdint>
#include <functional>
#include <vector>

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

  Memory();
  uint8_t Read8(uint16_t segment, uint16_t offset) const;
  uint16_t Read16(uint16_t segment, uint16_t offset) const;
  void Write8(uint16_t segment, uint16_t offset, uint8_t value);
  void Write16(uint16_t segment, uint16_t offset, uint16_t value);
  uint8_t ReadLinear(uint32_t linear) const { return bytes_[linear & (kSize - 1)]; }
  void WriteLinear(uint32_t linear, uint8_t value);
  const uint8_t* Data() const { return bytes_.data(); }

  // Called after every byte written in the range [first, last] (linear); used by tests to watch
  // stores into video memory. One watcher at a time; an empty function removes it.
  void WatchWrites(uint32_t first, uint32_t last, std::function<void(uint32_t linear)> watcher);

 private:
  std::vector<uint8_t> bytes_;
  uint32_t watchFirst_ = 1, watchLast_ = 0;
  std::function<void(uint32_t)> watcher_;
};

}  // namespace rlx::pc
