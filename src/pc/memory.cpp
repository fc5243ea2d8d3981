#include "pc/memory.h"

#include <algorithm>
#include <cstring>

namespace rlx::pc {

Memory::Memory(StoreObserver* observer) : bytes_(kSize, 0), observer_(observer) {}

void Memory::Fill16(uint16_t segment, uint16_t offset, uint16_t value, uint32_t count) {
  const uint32_t start = Linear(segment, offset);
  if (observer_ != nullptr || offset + 2 * count > 0x10000 || start + 2 * count > kSize) {
    for (uint32_t k = 0; k < count; ++k) Write16(segment, static_cast<uint16_t>(offset + 2 * k), value);
    return;
  }
  // The first word, then what is filled copied after itself until the run is whole.
  uint8_t* at = bytes_.data() + start;
  const size_t length = size_t{2} * count;
  if (length == 0) return;
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8);
  for (size_t filled = 2; filled < length; filled *= 2) std::memcpy(at + filled, at, std::min(filled, length - filled));
}

}  // namespace rlx::pc
