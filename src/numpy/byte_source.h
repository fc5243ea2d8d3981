#pragma once
#include <cstddef>
#include <span>

namespace rlx::numpy {

// Where a .npy array's bytes come from: an archive's member as it is inflated, a file, memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills the start of `into` with the next bytes and gives their count: fewer than asked only at
  // the end, 0 there. Throws rlx::native::ReadFailure when the bytes cannot be had.
  virtual size_t Read(std::span<std::byte> into) = 0;
};

// Reads into the whole of `into`; false when the source ends first.
bool ReadExactly(ByteSource& source, std::span<std::byte> into);

// A source over bytes in memory, which it does not own.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::byte> bytes) : bytes_(bytes) {}
  size_t Read(std::span<std::byte> into) override;

 private:
  std::span<const std::byte> bytes_;
};

}  // namespace rlx::numpy
