#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace rlx::pc {

struct FreeBytes {
  void operator()(uint8_t* bytes) const { std::free(bytes); }
};
// Bytes from calloc: a block this large comes straight from the system as zero pages, so the
// pages a run never touches are never faulted in or cleared.
using ZeroBytes = std::unique_ptr<uint8_t[], FreeBytes>;
ZeroBytes AllocateZeroBytes(size_t size);  // throws std::bad_alloc

// Blocks of one size, each all zero, left by memories that are gone, for the next memory built
// over them. A run that builds a fresh PC for each of many files keeps one, so that each PC
// starts all zero without a MiB being cleared and faulted in anew; a memory built without one
// makes its own block.
class MemoryBlocks {
 public:
  // A block of `size` zero bytes: a kept one when there is one of that size, else a new one.
  ZeroBytes Take(size_t size);
  // The block must be all zero again; a few are kept, the rest freed.
  void Give(ZeroBytes block, size_t size);

 private:
  static constexpr size_t kKept = 4;
  size_t size_ = 0;
  std::vector<ZeroBytes> blocks_;
};

}  // namespace rlx::pc
