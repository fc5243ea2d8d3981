#include "pc/memory_blocks.h"

#include <utility>

namespace rlx::pc {

std::unique_ptr<uint8_t[]> MemoryBlocks::Take(size_t size) {
  if (size == size_ && !blocks_.empty()) {
    std::unique_ptr<uint8_t[]> block = std::move(blocks_.back());
    blocks_.pop_back();
    return block;
  }
  return std::make_unique<uint8_t[]>(size);  // value-initialised: zero
}

void MemoryBlocks::Give(std::unique_ptr<uint8_t[]> block, size_t size) {
  if (size != size_) {
    blocks_.clear();
    size_ = size;
  }
  if (blocks_.size() < kKept) blocks_.push_back(std::move(block));
}

}  // namespace rlx::pc
