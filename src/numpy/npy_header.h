#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rlx::numpy {

// What a .npy header says of its array: the dictionary NumPy writes, such as
// {'descr': '<f4', 'fortran_order': False, 'shape': (2, 3), }
struct NpyHeader {
  std::string descr;           // the element type as written: '<f4', '>f8', '<i8', '|O', ...
  bool fortranOrder = false;   // column after column rather than row after row
  std::vector<uint64_t> shape;
  bool operator==(const NpyHeader&) const = default;
};

// Parses a header's text strictly as the literal it is, never as code: exactly the three keys,
// each once, a string, True or False, and a tuple of decimal integers, with blanks and one
// trailing comma where Python allows them. Throws rlx::native::ReadFailure saying what was
// wrong and at which byte of the header.
NpyHeader ParseNpyHeader(std::string_view text);

// The header as NumPy writes it (without its padding).
std::string NpyHeaderText(const NpyHeader& header);

// A shape as Python writes the tuple: "()", "(3,)", "(2, 3)".
std::string ShapeText(const std::vector<uint64_t>& shape);

}  // namespace rlx::numpy
