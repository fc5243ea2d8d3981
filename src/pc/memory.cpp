/*
 * Sets up and gives back the PC's memory bytes and fills runs of words. Every path that stores
 * must mark its pages in written_, because the destructor zeroes just those pages before the block
 * goes back for reuse.
 */
#include "pc/memory.h"

#include <algorithm>
#include <cstring>

namespace rlx::pc {

Memory::Memory(StoreObserver* observer, MemoryBlocks* blocks)
    : blocks_(blocks), bytes_(blocks != nullptr ? blocks->Take(kSize) : AllocateZeroBytes(kSize)),
      observer_(observer) {}

Memory::~Memory() {
  if (blocks_ == nullptr) return;
  for (size_t page = 0; page < written_.size(); ++page) {
    if (written_[page]) std::memset(bytes_.get() + page * kPageSize, 0, kPageSize);
  }
  blocks_->Give(std::move(bytes_), kSize);
}

void Memory::Fill16(uint16_t segment, uint16_t offset, uint16_t value, uint32_t count) {
  const uint32_t start = Linear(segment, offset);
  // The bulk path would miss the observer and both kinds of wrap, so such fills go word by word:
  // FFF0h + 2 x 20 passes 10000h.
  if (observer_ != nullptr || offset + 2 * count > 0x10000 || start + 2 * count > kSize) {
    for (uint32_t k = 0; k < count; ++k) Write16(segment, static_cast<uint16_t>(offset + 2 * k), value);
    return;
  }
  // The first word, then what is filled copied after itself until the run is whole.
  uint8_t* at = bytes_.get() + start;
  const size_t length = size_t{2} * count;
  if (length == 0) return;
  for (size_t page = start / kPageSize; page <= (start + length - 1) / kPageSize; ++page) written_[page] = true;
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8);
  // The filled part doubles, 2, 4, 8 bytes and so on; min cuts the last copy, and source and
  // target never overlap.
  for (size_t filled = 2; filled < length; filled *= 2) std::memcpy(at + filled, at, std::min(filled, length - filled));
}

}  // namespace rlx::pc
