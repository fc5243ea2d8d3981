#include "numpy/npy_array.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "native/message_text.h"
#include "native/float16.h"

namespace rlx::numpy {
namespace {

using native::ReadFailure;

constexpr std::string_view kMagic = "\x93NUMPY";
// NumPy writes a few hundred bytes at most for the arrays rlx reads.
constexpr uint64_t kLongestHeader = 65'536;

struct ElementType {
  unsigned size = 0;
  bool bigEndian = false;
};

// Takes a byte order, 'f' and a size digit, so '>f4' gives size 4 and bigEndian true. Another
// kind, size or order mark gives nullopt, which CheckForm turns into a message.
std::optional<ElementType> FloatElementType(std::string_view descr) {
  if (descr.size() != 3 || (descr[0] != '<' && descr[0] != '>') || descr[1] != 'f') return std::nullopt;
  if (descr[2] != '2' && descr[2] != '4' && descr[2] != '8') return std::nullopt;
  return ElementType{static_cast<unsigned>(descr[2] - '0'), descr[0] == '>'};
}

uint64_t LittleEndian(std::span<const std::byte> bytes) {
  uint64_t value = 0;
  // Runs from the last byte, the most significant, down to the first: the bytes 76 00 in hex give
  // 0x0076, or 118.
  for (size_t k = bytes.size(); k-- > 0;) value = (value << 8) | std::to_integer<uint64_t>(bytes[k]);
  return value;
}

// Being noreturn, it can end a function that must give a value, as in ReadHeader's catch block.
[[noreturn]] void Refuse(const std::string& what) { throw ReadFailure(what); }

// The magic and version; gives the bytes that hold the header's length (2 in version 1, else 4).
size_t ReadMagicAndVersion(ByteSource& source, uint64_t size, const std::string& label) {
  std::array<std::byte, 8> start{};
  if (size < start.size() || !ReadExactly(source, start) ||
      std::string_view(reinterpret_cast<const char*>(start.data()), kMagic.size()) != kMagic) {
    Refuse(label + " is not a .npy array: it does not begin with \\x93NUMPY");
  }
  const auto major = std::to_integer<int>(start[6]), minor = std::to_integer<int>(start[7]);
  if (major < 1 || major > 3 || minor != 0) {
    Refuse(label + " is in .npy format version " + std::to_string(major) + "." + std::to_string(minor) +
           "; rlx reads versions 1.0, 2.0 and 3.0");
  }
  return major == 1 ? 2 : 4;
}

// Leaves the source at the first byte of data and sets length to the bytes before it. In version 1
// a header of 118 bytes gives 8 + 2 + 118 = 128.
NpyHeader ReadHeader(ByteSource& source, uint64_t size, const std::string& label, uint64_t& length) {
  const size_t lengthBytes = ReadMagicAndVersion(source, size, label);
  std::array<std::byte, 4> lengthField{};
  const auto field = std::span(lengthField).first(lengthBytes);
  if (size < 8 + lengthBytes || !ReadExactly(source, field)) Refuse(label + " ends inside its header");
  const uint64_t headerBytes = LittleEndian(field);
  // The length field can claim up to 4 GiB in versions 2 and 3, so it is bounded before a string
  // of that length is made.
  if (headerBytes > kLongestHeader) {
    Refuse(label + " has a header of " + std::to_string(headerBytes) + " bytes, longer than any array rlx reads");
  }
  length = 8 + lengthBytes + headerBytes;
  // Stays empty when the array is too short for the header it claims, so the claim alone allocates
  // nothing; the next check then refuses.
  std::string text(size < length ? 0 : headerBytes, '\0');
  if (size < length || !ReadExactly(source, std::as_writable_bytes(std::span(text)))) {
    Refuse(label + " ends inside its header");
  }
  try {
    return ParseNpyHeader(text);
  } catch (const ReadFailure& failure) {
    Refuse(label + ": its header is not one NumPy writes: " + failure.what());
  }
}

}  // namespace

std::optional<uint64_t> NpyDataBytes(const std::vector<uint64_t>& shape, unsigned elementSize) {
  uint64_t bytes = elementSize;
  for (const uint64_t dimension : shape) {
    if (dimension != 0 && bytes > std::numeric_limits<uint64_t>::max() / dimension) return std::nullopt;
    bytes *= dimension;
  }
  return bytes;
}

namespace {

void CheckForm(const NpyHeader& header, uint64_t dataBytesHeld, const std::string& label) {
  const auto type = FloatElementType(header.descr);
  if (!type) {
    Refuse(label + ", has elements of type " + native::MessageQuote(header.descr, '\'') +
           "; rlx reads float16, float32 and float64 ('<f2', '<f4', '<f8', '>f2', '>f4', '>f8')");
  }
  const size_t dimensions = header.shape.size();
  if (dimensions != 1 && dimensions != 2) {
    Refuse(label + ", has " + std::to_string(dimensions) + " dimensions; rlx reads 2-D weight matrices and 1-D biases");
  }
  if (dimensions == 2 && (header.shape[0] == 0 || header.shape[1] == 0)) Refuse(label + ", is a layer without units");
  const auto needed = NpyDataBytes(header.shape, type->size);
  if (!needed) Refuse(label + ", needs more bytes than any file holds");
  if (*needed > dataBytesHeld) {
    Refuse(label + ", needs " + std::to_string(*needed) + " bytes of data, but holds " + std::to_string(dataBytesHeld));
  }
  if (*needed < dataBytesHeld) {
    Refuse(label + ", holds " + std::to_string(dataBytesHeld - *needed) + " bytes past the end of its data");
  }
}

double DecodeElement(const std::byte* bytes, ElementType type) {
  uint64_t bits = 0;
  for (unsigned k = 0; k < type.size; ++k) {
    bits = (bits << 8) | std::to_integer<uint64_t>(bytes[type.bigEndian ? k : type.size - 1 - k]);
  }
  switch (type.size) {
    case 2: return native::WidenFloat16(static_cast<uint16_t>(bits));
    case 4: return std::bit_cast<float>(static_cast<uint32_t>(bits));
    default: return std::bit_cast<double>(bits);
  }
}

// The elements in the order the file holds them, each put where the (to, from) matrix wants it:
// a C-order array (inputs, outputs) runs along its outputs, a Fortran-order one along its inputs,
// which is already the matrix's own order.
class MatrixFiller {
 public:
  MatrixFiller(const NpyHeader& header, ElementType type) : type_(type), fortran_(header.fortranOrder) {
    // The file's shape is (inputs, outputs) while the matrix is (to, from), so the first dimension
    // becomes the columns.
    matrix_.columns = header.shape[0];
    matrix_.rows = header.shape[1];
    // CheckForm has found that rows x columns x element size fits in 64 bits and equals the data
    // held, so the product does not wrap and next_ ends at the last value.
    matrix_.values.resize(matrix_.rows * matrix_.columns);
  }

  // Expects whole elements; position carries over from one call to the next, so the chunks must
  // come in file order.
  void Take(std::span<const std::byte> bytes) {
    for (size_t at = 0; at < bytes.size(); at += type_.size) {
      const double value = DecodeElement(bytes.data() + at, type_);
      if (!std::isfinite(value) && !firstNotFinite_) firstNotFinite_ = Position();
      // With shape (2, 3) in C order, element 4 is input 1, output 1, and goes to 1 x 2 + 1 = 3.
      // In Fortran order it would stay at 4.
      matrix_.values[fortran_ ? next_ : to_ * matrix_.columns + from_] = value;
      Advance();
    }
  }

  native::WeightMatrix Finish(const std::string& label) {
    if (firstNotFinite_) {
      const auto [from, to] = *firstNotFinite_;
      const double value = matrix_(to, from);
      Refuse(label + ", holds " + (std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf") + " at [" +
             std::to_string(from) + ", " + std::to_string(to) + "]; rlx takes finite weights only");
    }
    return std::move(matrix_);
  }

 private:
  std::pair<size_t, size_t> Position() const {
    // to_ and from_ follow C order only, so for a Fortran-order array the indices are worked out
    // from next_.
    return fortran_ ? std::pair(next_ % matrix_.columns, next_ / matrix_.columns) : std::pair(from_, to_);
  }

  void Advance() {
    ++next_;
    if (++to_ == matrix_.rows) {
      to_ = 0;
      ++from_;
    }
  }

  ElementType type_;
  bool fortran_;
  native::WeightMatrix matrix_;
  size_t next_ = 0, to_ = 0, from_ = 0;
  std::optional<std::pair<size_t, size_t>> firstNotFinite_;  // [input, output]
};

}  // namespace

void ReadNpyData(ByteSource& source, uint64_t bytes, const std::string& label,
                 const std::function<void(std::span<const std::byte>)>& take) {
  std::vector<std::byte> chunk(static_cast<size_t>(std::min<uint64_t>(bytes, kNpyChunkBytes)) + 1);
  while (bytes > 0) {
    const auto piece = std::span(chunk).first(static_cast<size_t>(std::min<uint64_t>(bytes, kNpyChunkBytes)));
    if (!ReadExactly(source, piece)) Refuse(label + ", ends before its data does");
    take(piece);
    bytes -= piece.size();
  }
  if (source.Read(std::span(chunk).first(1)) != 0) Refuse(label + ", goes on past the end of its data");
}

NpyPreamble ReadNpyHeader(ByteSource& source, uint64_t size, const std::string& name) {
  NpyPreamble preamble;
  preamble.header = ReadHeader(source, size, ArrayName(name), preamble.length);
  return preamble;
}

std::string ArrayName(const std::string& name) { return name.empty() ? "the array" : "array " + native::MessageText(name); }

std::string ArrayLabel(const std::string& name, const std::vector<uint64_t>& shape) {
  return ArrayName(name) + ", shape " + ShapeText(shape);
}

NpyPreamble ReadNpyPreamble(ByteSource& source, uint64_t size, const std::string& name) {
  NpyPreamble preamble;
  preamble.header = ReadHeader(source, size, ArrayName(name), preamble.length);
  // The subtraction cannot wrap, because ReadHeader refuses a size below the length it gives.
  CheckForm(preamble.header, size - preamble.length, ArrayLabel(name, preamble.header.shape));
  return preamble;
}

NpyArray ReadNpyArray(ByteSource& source, uint64_t size, const std::string& name) {
  const NpyPreamble preamble = ReadNpyPreamble(source, size, name);
  const NpyHeader& header = preamble.header;
  const std::string label = ArrayLabel(name, header.shape);
  NpyArray array{name, header.shape, {}, {}, true};
  const ElementType type = *FloatElementType(header.descr);
  if (header.shape.size() == 1) {
    array.values.reserve(static_cast<size_t>(header.shape[0]));
    ReadNpyData(source, size - preamble.length, label, [&](std::span<const std::byte> bytes) {
      for (size_t at = 0; at < bytes.size(); at += type.size) array.values.push_back(DecodeElement(bytes.data() + at, type));
    });
    array.finite = std::all_of(array.values.begin(), array.values.end(), [](double value) { return std::isfinite(value); });
    return array;
  }
  MatrixFiller filler(header, type);
  ReadNpyData(source, size - preamble.length, label, [&](std::span<const std::byte> bytes) { filler.Take(bytes); });
  array.weights = filler.Finish(label);
  return array;
}

}  // namespace rlx::numpy
