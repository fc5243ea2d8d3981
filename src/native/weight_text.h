#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "native/network.h"
#include "native/text_lines.h"

namespace rlx::native {

// The weight file as text, read natively: no size limit, lines of any length, CR LF or LF
// line ends.
//
// Read as the program reads it: the preamble (every line up to the weights line holds at least
// six blanks), the weights line (fields cut at single blanks; field 1 exactly "weights", field 3
// the layer count, a count below 3 read as 3), the separator line before every block after the
// first (read and ignored, whatever it holds), the lines after the last block (never read),
// NULs (dropped), a Ctrl-Z (the end of the file) and a lone CR (a line end). A byte-order mark
// at the start of the file, which the program reads as text of line 1, is skipped.
//
// A layer count L of 3 or more gives L sizes, fields 4 to L + 3 (each followed by a blank), the
// inputs first; a size is read as the program reads one (rounded, a half to the even
// neighbour), without its 16-bit limit, and must be at least 1. Then one block per layer after
// the first: one line per unit of that layer, holding the weights from every unit of the layer
// before, in column form or free form (see ReadWeightLine). Anything else throws ReadFailure,
// naming the line, the column and what was expected.
//
// Memory follows the file: room for a block is made as its lines arrive, never from the sizes
// the weights line claims alone.
struct WeightTextOptions {
  unsigned threads = 0;  // that read the columns of long lines; 0 for as many as the process may use
  // Whether to look, on every line read in free form, whether the program's columns give other
  // numbers (WeightTextNotes::otherReading).
  bool compareWithColumns = false;
};

// What a reading noticed beyond its network: where the program would read the file otherwise.
struct WeightTextNotes {
  bool byteOrderMark = false;    // the file begins with one, which the program reads as text
  size_t firstLfLine = 0;        // the first line that ends with a LF alone; 0 for none
  size_t firstFreeFormLine = 0;  // the first weight line read in free form; 0 for none
  struct OtherReading {
    size_t line = 0, column = 0, weight = 0;  // the weight counts from 1 within its line
    double native = 0.0;
    std::optional<double> program;  // nullopt: the program fails with its overflow there
  };
  std::optional<OtherReading> otherReading;  // the first one
};

Network ReadWeightText(ByteSource& source, const WeightTextOptions& options = {}, WeightTextNotes* notes = nullptr);

// The file at path, read in blocks.
Network ReadWeightTextFile(const std::string& path, const WeightTextOptions& options = {},
                           WeightTextNotes* notes = nullptr);

}  // namespace rlx::native
