#include "numpy/npz_data.h"

#include <bit>
#include <optional>
#include <string>

#include "native/message_text.h"
#include "native/network.h"
#include "native/float16.h"
#include "numpy/npz_archive.h"

namespace rlx::numpy {
namespace {

using native::ReadFailure;

[[noreturn]] void Refuse(const std::string& what) { throw ReadFailure(what); }

struct Element {
  char kind = 'f';  // 'f' floating point, 'i' signed, 'u' unsigned, 'b' boolean
  unsigned size = 0;
  bool bigEndian = false;
};

// '<f8', '>i4', '|u1', '|b1' and the like; nullopt for any other type.
std::optional<Element> ElementOf(std::string_view descr) {
  if (descr.size() != 3 || (descr[0] != '<' && descr[0] != '>' && descr[0] != '|')) return std::nullopt;
  const Element element{descr[1], static_cast<unsigned>(descr[2] - '0'), descr[0] == '>'};
  const bool known = (element.kind == 'f' && (element.size == 2 || element.size == 4 || element.size == 8)) ||
                     ((element.kind == 'i' || element.kind == 'u') &&
                      (element.size == 1 || element.size == 2 || element.size == 4 || element.size == 8)) ||
                     (element.kind == 'b' && element.size == 1);
  if (!known || (descr[0] == '|') != (element.size == 1)) return std::nullopt;
  return element;
}

double Decode(const std::byte* bytes, Element element) {
  uint64_t bits = 0;
  for (unsigned k = 0; k < element.size; ++k) {
    bits = (bits << 8) | std::to_integer<uint64_t>(bytes[element.bigEndian ? k : element.size - 1 - k]);
  }
  switch (element.kind) {
    case 'b':
      return bits != 0 ? 1.0 : 0.0;
    case 'u':
      return static_cast<double>(bits);
    case 'i': {
      const unsigned unused = 64 - 8 * element.size;
      return static_cast<double>(static_cast<int64_t>(bits << unused) >> unused);
    }
    default:
      if (element.size == 2) return native::WidenFloat16(static_cast<uint16_t>(bits));
      if (element.size == 4) return std::bit_cast<float>(static_cast<uint32_t>(bits));
      return std::bit_cast<double>(bits);
  }
}

// One of the two arrays: its shape as rows x columns (a 1-D array one column) and its values row
// after row.
struct Array {
  size_t rows = 0, columns = 0;
  std::vector<double> values;
};

Array ReadMember(ByteSource& data, uint64_t size, const std::string& name, bool matrix) {
  const NpyPreamble preamble = ReadNpyHeader(data, size, name);
  const NpyHeader& header = preamble.header;
  const std::string label = ArrayLabel(name, header.shape);
  const auto element = ElementOf(header.descr);
  if (!element || (matrix && element->kind != 'f')) {
    Refuse(label + ", has elements of type " + native::MessageQuote(header.descr, '\'') + "; rlx reads " +
           (matrix ? "float16, float32 and float64 data" : "targets of floating-point, integer or boolean type"));
  }
  if (header.shape.size() != 2 && (matrix || header.shape.size() != 1)) {
    Refuse(label + (matrix ? ", is not a matrix of rows x inputs"
                           : ", is neither one value per row nor a matrix of rows x targets"));
  }
  const auto needed = NpyDataBytes(header.shape, element->size);
  if (!needed) Refuse(label + ", needs more bytes than any file holds");
  const uint64_t held = size - preamble.length;
  if (*needed != held) {
    Refuse(label + ", needs " + std::to_string(*needed) + " bytes of data, but holds " + std::to_string(held));
  }
  Array array;
  array.rows = header.shape[0];
  array.columns = header.shape.size() == 2 ? header.shape[1] : 1;
  array.values.resize(array.rows * array.columns);
  // Fortran order runs down the columns.
  size_t next = 0;
  const bool fortran = header.fortranOrder && header.shape.size() == 2;
  ReadNpyData(data, held, label, [&](std::span<const std::byte> bytes) {
    for (size_t at = 0; at < bytes.size(); at += element->size, ++next) {
      const size_t index = fortran ? (next % array.rows) * array.columns + next / array.rows : next;
      array.values[index] = Decode(bytes.data() + at, *element);
    }
  });
  return array;
}

template <typename Archive>
native::DataArrays ReadData(const Archive& archive) {
  std::optional<Array> x, y;
  ReadNpzMembers(archive, Expansion::kUnbounded, [&](const std::string& name, ByteSource& data, uint64_t size) {
    if (name == "X") x = ReadMember(data, size, name, true);
    if (name == "y") y = ReadMember(data, size, name, false);
  });
  if (!x) Refuse("the archive holds no array X (the data, rows x inputs)");
  native::DataArrays arrays;
  arrays.rows = x->rows;
  arrays.columns = x->columns;
  arrays.x = std::move(x->values);
  if (y) {
    if (y->rows != arrays.rows) {
      Refuse("array y has " + std::to_string(y->rows) + " rows, array X " + std::to_string(arrays.rows));
    }
    arrays.hasY = true;
    arrays.yColumns = y->columns;
    arrays.y = std::move(y->values);
  }
  return arrays;
}

}  // namespace

native::DataArrays ReadNpzData(const std::filesystem::path& path) { return ReadData(path); }

native::DataArrays ReadNpzData(std::span<const std::byte> bytes) { return ReadData(bytes); }

}  // namespace rlx::numpy
