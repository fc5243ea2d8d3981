#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/network.h"
#include "numpy/byte_source.h"
#include "numpy/npy_header.h"

namespace rlx::numpy {

// One array of an archive, as the network takes it.
struct NpyArray {
  std::string name;  // as the archive names it, without ".npy"
  std::vector<uint64_t> shape;
  // A 2-D array, its inputs along the first axis, turned into the layer's (to, from) matrix,
  // widened exactly to double; empty for a 1-D array.
  native::WeightMatrix weights;
  // A 1-D array's values (a bias), widened exactly, and whether all of them are finite: a bias
  // that is not is no reason to refuse the weights, which the weight measures take alone.
  std::vector<double> values;
  bool finite = true;
};

// The start of a .npy array: its header, and the bytes up to its data.
struct NpyPreamble {
  NpyHeader header;
  uint64_t length = 0;
};

// Reads the magic, version and header of the .npy array `name` (`size` bytes in all) from
// `source`, and checks that rlx reads what it holds: floating-point elements, one or two
// dimensions, a matrix with units on both sides, exactly `size` bytes of header and data.
// Nothing is allocated beyond what `size` bytes hold. Throws rlx::native::ReadFailure.
NpyPreamble ReadNpyPreamble(ByteSource& source, uint64_t size, const std::string& name);

// Reads the whole of the .npy array `name`, `size` bytes, to the end of `source`. A weight that is
// not a finite number is refused; a bias that is not is marked.
NpyArray ReadNpyArray(ByteSource& source, uint64_t size, const std::string& name);

// Only the magic, version and header of the .npy array `name`, `size` bytes in all, for a reader
// that checks the form itself. Throws rlx::native::ReadFailure.
NpyPreamble ReadNpyHeader(ByteSource& source, uint64_t size, const std::string& name);

// The bytes the data of that shape takes; nullopt when that is more than 64 bits count.
std::optional<uint64_t> NpyDataBytes(const std::vector<uint64_t>& shape, unsigned elementSize);

// Reads `bytes` of data in chunks (of a multiple of every element size), handing each to `take`;
// the source must end right after. `label` names the array in a failure.
inline constexpr size_t kNpyChunkBytes = 65'536;
void ReadNpyData(ByteSource& source, uint64_t bytes, const std::string& label,
                 const std::function<void(std::span<const std::byte>)>& take);

// "array arr_1", or "the array" for the one without a name (a lone .npy file).
std::string ArrayName(const std::string& name);

// "array arr_1, shape (3, 2)": how a message names an array.
std::string ArrayLabel(const std::string& name, const std::vector<uint64_t>& shape);

}  // namespace rlx::numpy
