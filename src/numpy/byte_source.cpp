/*
 * ReadExactly repeats Read until the span is full or 0 comes back; MemorySource shortens its view
 * by what it gave.
 */
#include "numpy/byte_source.h"

#include <algorithm>
#include <cstring>

namespace rlx::numpy {

bool ReadExactly(ByteSource& source, std::span<std::byte> into) {
  while (!into.empty()) {
    const size_t count = source.Read(into);
    if (count == 0) return false;
    into = into.subspan(count);
  }
  return true;
}

size_t MemorySource::Read(std::span<std::byte> into) {
  const size_t count = std::min(into.size(), bytes_.size());
  // An empty span may hold a null pointer, which memcpy must not get even for 0 bytes.
  if (count > 0) std::memcpy(into.data(), bytes_.data(), count);
  bytes_ = bytes_.subspan(count);
  return count;
}

}  // namespace rlx::numpy
