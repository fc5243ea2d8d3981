#include "onnx/weight_tensor.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <bit>
#include <cstdint>
#include <cstring>

#include "onnx/external_data.h"
#include "native/float16.h"
#include "onnx/quoted.h"
#include "onnx/prefaulted_memory.h"

namespace rlx::onnx {
namespace {

[[noreturn]] void Fail(const proto::TensorProto& tensor, const std::string& problem) {
  throw native::ReadFailure("initializer " + Quoted(tensor.name()) + " " + problem);
}

// Far above any network rlx is meant for.
constexpr int64_t kMostUnitsPerLayer = int64_t{1} << 31;

std::string ShapeText(const proto::TensorProto& tensor) {
  std::string text;
  for (int64_t dim : tensor.dims()) text += (text.empty() ? "" : " x ") + std::to_string(dim);
  return text.empty() ? "a single value" : text;
}

[[noreturn]] void RefuseTooLarge(const proto::TensorProto& tensor) {
  std::string dims;
  for (int64_t dim : tensor.dims()) dims += (dims.empty() ? "" : ", ") + std::to_string(dim);
  throw native::ReadFailure("tensor " + Quoted(tensor.name()) + ": shape (" + dims + ") is too large");
}

void CheckShape(const proto::TensorProto& tensor) {
  if (tensor.dims_size() != 2) Fail(tensor, "has shape " + ShapeText(tensor) + ": a dense layer's weight is a matrix");
  size_t bytes = sizeof(double);  // of the matrix the weights become
  for (int64_t dim : tensor.dims()) {
    if (dim <= 0) Fail(tensor, "has shape " + ShapeText(tensor) + ": a layer needs at least one unit");
    if (dim >= kMostUnitsPerLayer || __builtin_mul_overflow(bytes, static_cast<size_t>(dim), &bytes)) RefuseTooLarge(tensor);
  }
}

template <class Bits>
Bits LoadLittleEndian(const unsigned char* bytes) {
  Bits bits;
  // The bytes may start at any address, so they are copied out rather than read through a wider
  // pointer.
  std::memcpy(&bits, bytes, sizeof bits);
  if constexpr (std::endian::native == std::endian::big) {
    Bits swapped = 0;
    // Takes the bytes from the lowest up and pushes each in from the right: 0x1234 gives 0x34,
    // then 0x3412.
    for (size_t i = 0; i < sizeof bits; ++i) swapped = static_cast<Bits>((swapped << 8) | ((bits >> (8 * i)) & 0xff));
    bits = swapped;
  }
  return bits;
}

// An infinity or NaN has all eleven exponent bits set; 1.0 (0x3ff0000000000000) does not. The
// results are ORed together without an early exit, which keeps the loop free of branches.
bool AllFinite(const double* values, size_t count) {
  constexpr uint64_t kExponent = 0x7ff0000000000000;
  uint64_t infiniteOrNaN = 0;
  for (size_t k = 0; k < count; ++k) infiniteOrNaN |= (std::bit_cast<uint64_t>(values[k]) & kExponent) == kExponent;
  return infiniteOrNaN == 0;
}

// Fills the matrix band by band (64 rows of the matrix at a time), so that a transposed source
// is read in short runs and each band is checked while it is still in the cache; a large matrix
// in shares of bands, one to a thread.
template <class Load>
void Fill(const proto::TensorProto& tensor, native::WeightMatrix& matrix, const WeightLayout& layout, const Load& load) {
  const char* const value = layout.isBias ? "bias" : "weight";
  constexpr size_t kBand = 64;
  const size_t rows = matrix.rows, columns = matrix.columns;
  double* values = matrix.values.data();
  std::atomic<bool> finite{true};
  ShareOut((rows + kBand - 1) / kBand, ThreadsFor(matrix.values.size()), [&](size_t firstBand, size_t lastBand) {
    for (size_t band = firstBand; band < lastBand; ++band) {
      const size_t first = band * kBand, last = std::min(rows, first + kBand);
      if (layout.rowsAreOutputs) {
        for (size_t k = first * columns; k < last * columns; ++k) values[k] = load(k) * layout.scale;
      } else {
        for (size_t from = 0; from < columns; ++from) {
          for (size_t to = first; to < last; ++to) values[to * columns + from] = load(from * rows + to) * layout.scale;
        }
      }
      if (!AllFinite(values + first * columns, (last - first) * columns)) finite = false;
    }
  });
  if (!finite) Fail(tensor, std::string("holds a ") + value + " that is infinite or not a number");
}

size_t ElementSize(const proto::TensorProto& tensor) {
  switch (tensor.data_type()) {
    case proto::TensorProto::FLOAT16: return 2;
    case proto::TensorProto::FLOAT: return 4;
    case proto::TensorProto::DOUBLE: return 8;
    default: {
      const int type = tensor.data_type();
      const std::string values = proto::TensorProto::DataType_IsValid(type)
                                     ? proto::TensorProto::DataType_Name(static_cast<proto::TensorProto::DataType>(type)) + " values"
                                     : "values of data type " + std::to_string(type) + ", which ONNX does not define";
      Fail(tensor, "holds " + values + ": rlx reads float, double and float16 weights");
    }
  }
}

// The fewest bytes `count` values can take where they are held: a float16 in a typed field is a
// varint of one byte at least.
uint64_t LeastBytes(const proto::TensorProto& tensor, bool typed, size_t count) {
  const uint64_t each = typed && tensor.data_type() == proto::TensorProto::FLOAT16 ? 1 : ElementSize(tensor);
  return static_cast<uint64_t>(count) * each;  // cannot overflow: CheckShape bounds count * 8
}

// A shape that asks for more than the file holds is refused before its doubles are allocated.
void CheckFits(const proto::TensorProto& tensor, uint64_t needed, uint64_t available) {
  if (needed > available) RefuseTooLarge(tensor);
}

void FillFromBytes(const proto::TensorProto& tensor, const std::string& bytes, native::WeightMatrix& matrix, const WeightLayout& layout) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  switch (ElementSize(tensor)) {
    case 2: return Fill(tensor, matrix, layout, [data](size_t k) { return native::WidenFloat16(LoadLittleEndian<uint16_t>(data + 2 * k)); });
    case 4: return Fill(tensor, matrix, layout, [data](size_t k) { return double{std::bit_cast<float>(LoadLittleEndian<uint32_t>(data + 4 * k))}; });
    default: return Fill(tensor, matrix, layout, [data](size_t k) { return std::bit_cast<double>(LoadLittleEndian<uint64_t>(data + 8 * k)); });
  }
}

// Counts elements, not bytes. The default stands for float16, as ReadWeights has already refused
// the types ElementSize does not know.
int TypedCount(const proto::TensorProto& tensor) {
  switch (tensor.data_type()) {
    case proto::TensorProto::FLOAT: return tensor.float_data_size();
    case proto::TensorProto::DOUBLE: return tensor.double_data_size();
    default: return tensor.int32_data_size();
  }
}

// Checked against what the file holds before the doubles are allocated, so that a small file
// cannot ask for a large matrix.
void CheckDataSize(const proto::TensorProto& tensor, const std::string* bytes, size_t count) {
  // A 3 x 2 float tensor must hold 24 bytes as raw data, or 6 values in its typed field.
  const size_t expected = bytes != nullptr ? count * ElementSize(tensor) : count;
  const size_t held = bytes != nullptr ? bytes->size() : static_cast<size_t>(TypedCount(tensor));
  if (held != expected) {
    Fail(tensor, "holds " + std::to_string(held) + (bytes != nullptr ? " bytes" : " values") + " for shape " + ShapeText(tensor) + " (" +
                     std::to_string(expected) + " expected)");
  }
}

void FillFromTypedField(const proto::TensorProto& tensor, native::WeightMatrix& matrix, const WeightLayout& layout) {
  if (tensor.data_type() == proto::TensorProto::FLOAT) {
    const float* data = tensor.float_data().data();
    Fill(tensor, matrix, layout, [data](size_t k) { return double{data[k]}; });
  } else if (tensor.data_type() == proto::TensorProto::DOUBLE) {
    const double* data = tensor.double_data().data();
    Fill(tensor, matrix, layout, [data](size_t k) { return data[k]; });
  } else {
    // float16 travels in int32_data, one value's bits in the low half of each.
    const int32_t* data = tensor.int32_data().data();
    Fill(tensor, matrix, layout, [data](size_t k) { return native::WidenFloat16(static_cast<uint16_t>(data[k] & 0xffff)); });
  }
}

}  // namespace

void CheckOneStorage(const proto::TensorProto& tensor) {
  if (!tensor.has_raw_data()) return;
  const std::pair<const char*, int> typed[] = {
      {"float_data", tensor.float_data_size()},   {"int32_data", tensor.int32_data_size()},   {"string_data", tensor.string_data_size()},
      {"int64_data", tensor.int64_data_size()},   {"double_data", tensor.double_data_size()}, {"uint64_data", tensor.uint64_data_size()}};
  for (const auto& [field, size] : typed) {
    if (size > 0) throw native::ReadFailure("tensor " + Quoted(tensor.name()) + " holds both raw_data and typed values (" + field + ")");
  }
}

// Dimensions 3 x 2 with rowsAreOutputs, or 2 x 3 without it, both give 3 rows and 2 columns.
MatrixShape WeightShape(const proto::TensorProto& tensor, const WeightLayout& layout) {
  CheckShape(tensor);
  const auto first = static_cast<size_t>(tensor.dims(0)), second = static_cast<size_t>(tensor.dims(1));
  return layout.rowsAreOutputs ? MatrixShape{first, second} : MatrixShape{second, first};
}

// The values of a tensor of that shape, as a matrix.
native::WeightMatrix ReadMatrix(const proto::TensorProto& tensor, const MatrixShape& shape, const WeightLayout& layout, const TensorSource& source,
                                std::vector<double> room) {
  const size_t count = shape.rows * shape.columns;
  ElementSize(tensor);
  const bool external = tensor.data_location() == proto::TensorProto::EXTERNAL;
  const std::string externalBytes =
      external ? ReadExternalData(tensor, source.modelFolder, [&](uint64_t fileBytes) { CheckFits(tensor, LeastBytes(tensor, false, count), fileBytes); })
               : std::string();
  const std::string* bytes = external ? &externalBytes : tensor.has_raw_data() ? &tensor.raw_data() : nullptr;
  if (!external) CheckFits(tensor, LeastBytes(tensor, bytes == nullptr, count), source.modelBytes);
  CheckDataSize(tensor, bytes, count);
  native::WeightMatrix matrix{shape.rows, shape.columns, std::move(room)};
  ResizeOnFreshPages(matrix.values, count, ThreadsFor(count));
  if (bytes != nullptr) {
    FillFromBytes(tensor, *bytes, matrix, layout);
  } else {
    FillFromTypedField(tensor, matrix, layout);
  }
  return matrix;
}

native::WeightMatrix ReadWeights(const proto::TensorProto& tensor, const WeightLayout& layout, const TensorSource& source,
                                  std::vector<double> room) {
  return ReadMatrix(tensor, WeightShape(tensor, layout), layout, source, std::move(room));
}

std::vector<double> ReadBiases(const proto::TensorProto& tensor, size_t units, double scale, const TensorSource& source) {
  const int rank = tensor.dims_size();
  const bool leadingOne = rank < 2 || tensor.dims(0) == 1;
  const int64_t last = rank == 0 ? 1 : tensor.dims(rank - 1);
  const bool single = rank <= 2 && leadingOne && last == 1;
  const bool perUnit = rank >= 1 && rank <= 2 && leadingOne && last >= 0 && static_cast<uint64_t>(last) == units;
  if (!single && !perUnit) {
    Fail(tensor, "has shape " + ShapeText(tensor) + ": a layer's biases are one value, or one for each of its " + std::to_string(units) +
                     " units (" + std::to_string(units) + ", or 1 x " + std::to_string(units) + ")");
  }
  const size_t count = single ? 1 : units;
  native::WeightMatrix values = ReadMatrix(tensor, {1, count}, {true, scale, true}, source, {});
  if (single) values.values.assign(units, values.values[0]);
  return std::move(values.values);
}

}  // namespace rlx::onnx
