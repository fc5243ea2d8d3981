#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/workers.h"

namespace rlx::native {

// The width of a weight column: column k (from 1) is characters 7(k-1)+1 to 7k of its line.
inline constexpr size_t kColumnWidth = 7;

// A text that is exactly one number of the program's syntax: without blanks or tabs, the
// syntax takes all of it and it holds a digit ("&H1F" and "1.5D+02" are; "1.5abc", "-", "E5",
// "NaN" and "1 2" are not).
bool IsOneNumber(std::string_view token);

enum class LineForm { kColumns, kFree };

// Where and why a weight line is malformed: the column counts characters from 1. Either a
// piece that is no number (or one beyond the range), or the count of numbers found.
struct LineFault {
  size_t column = 1;
  std::string expected;     // "expected ..., found ...", for a piece
  size_t numbersFound = 0;  // when expected is empty: the line's count is wrong
};

// Reads the `count` weights of a weight line onto the end of weights. Column form first: every
// column 1 to count holds one number and blanks only (the last may be cut short by the line's
// end), and only blanks follow the last column; then free form: exactly `count` numbers
// separated by blanks or tabs. Gives the form, or the fault when the line is neither (weights
// then stays as it was). Room for the weights is made only once the line is long enough to
// hold them. Long lines have their columns read in pieces by the workers. Every weight is read
// by the program's number reader.
struct LineReading {
  std::optional<LineForm> form;
  LineFault fault;
};
LineReading ReadWeightLine(std::string_view line, size_t count, std::vector<double>& weights, Workers& workers);

// The weight the program reads from column k (from 1) of a line, or nullopt where it fails with
// its overflow.
std::optional<double> ProgramColumnWeight(std::string_view line, size_t k);

}  // namespace rlx::native
