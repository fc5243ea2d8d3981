#include "pc/memory_blocks.h"

#include <new>
#include <utility>

namespace rlx::pc {

ZeroBytes AllocateZeroBytes(size_t size) {
  auto* bytes = static_cast<uint8_t*>(std::calloc(size, 1));
  if (bytes == nullptr) throw std::bad_alloc();
  return ZeroBytes(bytes);
}

ZeroBytes MemoryBlocks::Take(size_t size) {
  if (size == size_ && !blocks_.empty()) {
    ZeroBytes block = std::move(blocks_.back());
    blocks_.pop_back();
    return block;
  }
  return AllocateZeroBytes(size);
}

void MemoryBlocks::Give(ZeroBytes block, size_t size) {
  if (size != size_) {
    blocks_.clear();
    size_ = size;
  }
  if (blocks_.size() >= kKept) return;
  // Called as a memory goes: a list that cannot grow frees the block instead.
  try {
    blocks_.push_back(std::move(block));
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace rlx::pc
