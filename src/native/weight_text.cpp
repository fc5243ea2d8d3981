#include "native/weight_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

#include "arithmetic/number_reader.h"
#include "native/message_text.h"
#include "native/weight_line.h"
#include "native/workers.h"

namespace rlx::native {
namespace {

// Far beyond any network that fits in memory, yet far from where sizes times 7 would wrap.
constexpr double kLargestSize = 1099511627776.0;  // 2^40
constexpr size_t kScannedBlanks = 6;
constexpr std::string_view kWeightsField = "weights ";

[[noreturn]] void Fail(size_t line, size_t column, const std::string& what) {
  throw ReadFailure("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
}

// A field of the weights line: the text between two single blanks, and where it starts (from 1).
struct Field {
  std::string_view text;
  size_t column = 1;
};

// The first `most` fields of a line, each followed by a blank; fewer when the line runs out of
// blanks.
std::vector<Field> CutFields(std::string_view line, size_t most) {
  std::vector<Field> fields;
  size_t position = 0;
  while (fields.size() < most) {
    const size_t blank = line.find(' ', position);
    if (blank == std::string_view::npos) break;
    fields.push_back({line.substr(position, blank - position), position + 1});
    position = blank + 1;
  }
  return fields;
}

std::string LayerName(size_t layer, size_t layers) {
  if (layer == 0) return "inputs";
  if (layer + 1 == layers) return "outputs";
  if (layers == 3) return "hidden units";
  return "units in hidden layer " + std::to_string(layer);
}

// Block b leads into layer b + 1.
std::string BlockName(size_t block, size_t layers) {
  if (block + 2 == layers) return "the output block";
  if (layers == 3) return "the hidden block";
  return "hidden block " + std::to_string(block + 1);
}

std::string UnitName(size_t block, size_t unit, size_t layers) {
  if (block + 2 == layers) return "output " + std::to_string(unit);
  if (layers == 3) return "hidden unit " + std::to_string(unit);
  return "unit " + std::to_string(unit) + " of hidden layer " + std::to_string(block + 1);
}

// A size field as the program reads it (rounded to the nearest integer, a half to the even
// neighbour), without its 16-bit limit.
double SizeValue(const Field& field, size_t line, const std::string& what) {
  try {
    return std::nearbyint(arithmetic::ReadNumber(field.text));
  } catch (const arithmetic::NumberOverflow&) {
    Fail(line, field.column, "expected a " + what + " within range, found " + MessageQuote(field.text));
  }
}

class Reader {
 public:
  Reader(ByteSource& source, const WeightTextOptions& options, WeightTextNotes* notes)
      : lines_(source), workers_(options.threads), compare_(options.compareWithColumns), notes_(notes) {}

  Network Read() {
    Network network;
    network.sizes = ReadSizes(FindWeightsLine());
    for (size_t block = 0; block + 1 < network.sizes.size(); ++block) network.layers.push_back(ReadBlock(network.sizes, block));
    return network;
  }

  size_t line() const { return lines_.number(); }

 private:
  std::optional<std::string_view> NextLine() {
    std::optional<std::string_view> line = lines_.Next();
    if (line && notes_ && notes_->firstLfLine == 0 && lines_.endedByLf()) notes_->firstLfLine = lines_.number();
    return line;
  }

  // The preamble and the weights line; gives the weights line's fields, at least six.
  std::vector<Field> FindWeightsLine() {
    for (;;) {
      std::optional<std::string_view> line = NextLine();
      if (!line) Fail(lines_.number() + 1, 1, "expected a weights line, found the end of the file");
      // The mark of a text saved as UTF-8 is no part of it; columns count from after it.
      if (lines_.number() == 1 && line->starts_with(kByteOrderMark)) {
        line->remove_prefix(kByteOrderMark.size());
        if (notes_) notes_->byteOrderMark = true;
      }
      const size_t blanks = lines_.blanks();
      if (blanks < kScannedBlanks) {
        Fail(lines_.number(), line->size() + 1,
             "expected at least six blanks on every line up to the weights line, found " + std::to_string(blanks));
      }
      // Its first field, up to the first blank (of which it has six), is "weights".
      if (!line->starts_with(kWeightsField)) continue;
      return CutFields(*line, blanks);
    }
  }

  std::vector<size_t> ReadSizes(const std::vector<Field>& fields) {
    const size_t at = lines_.number();
    const double count = std::max(3.0, SizeValue(fields[2], at, "layer count"));
    if (count + 3 > static_cast<double>(fields.size())) {
      const size_t end = fields.back().column + fields.back().text.size() + 1;
      Fail(at, end, "expected as many layer sizes as the layer count " + MessageQuote(fields[2].text) +
                        " gives, each followed by a blank, found " + std::to_string(fields.size() - 3));
    }
    const auto layers = static_cast<size_t>(count);
    std::vector<size_t> sizes;
    for (size_t layer = 0; layer < layers; ++layer) {
      const Field& field = fields[3 + layer];
      const std::string what = "number of " + LayerName(layer, layers);
      const double size = SizeValue(field, at, what);
      if (size < 1) Fail(at, field.column, "expected a " + what + " of at least 1, found " + MessageQuote(field.text));
      if (size > kLargestSize) Fail(at, field.column, "expected a " + what + " within range, found " + MessageQuote(field.text));
      sizes.push_back(static_cast<size_t>(size));
    }
    return sizes;
  }

  // Room for what the block claims, but never more than the rest of the file can hold: a
  // weight takes at least two bytes of it.
  void MakeRoom(WeightMatrix& matrix) {
    const std::optional<size_t> remaining = lines_.RemainingBytes();
    if (!remaining) return;
    const size_t claimed = matrix.rows > SIZE_MAX / matrix.columns ? SIZE_MAX : matrix.rows * matrix.columns;
    try {
      matrix.values.reserve(std::min(claimed, *remaining / 2 + 1));
    } catch (const std::bad_alloc&) {
      // grown as the lines arrive instead
    }
  }

  WeightMatrix ReadBlock(const std::vector<size_t>& sizes, size_t block) {
    const size_t layers = sizes.size();
    if (block > 0 && !NextLine()) {
      Fail(lines_.number() + 1, 1, "expected the separator line before " + BlockName(block, layers) + ", found the end of the file");
    }
    WeightMatrix matrix{sizes[block + 1], sizes[block], {}};
    MakeRoom(matrix);
    for (size_t unit = 1; unit <= matrix.rows; ++unit) {
      const std::optional<std::string_view> line = NextLine();
      if (!line) {
        Fail(lines_.number() + 1, 1, "expected line " + std::to_string(unit) + " of " + std::to_string(matrix.rows) + " of " +
                                         BlockName(block, layers) + ", found the end of the file");
      }
      const LineReading reading = ReadWeightLine(*line, matrix.columns, matrix.values, workers_);
      if (!reading.form) FailLine(*line, reading.fault, matrix.columns, UnitName(block, unit, layers));
      if (reading.form == LineForm::kFree) NoteFreeForm(*line, matrix);
    }
    return matrix;
  }

  [[noreturn]] void FailLine(std::string_view line, const LineFault& fault, size_t count, const std::string& unit) {
    if (!fault.expected.empty()) Fail(lines_.number(), fault.column, fault.expected);
    std::string found = std::to_string(fault.numbersFound);
    if (fault.numbersFound == 0) found = line.empty() ? "an empty line" : "none";
    const std::string weights = count == 1 ? "the 1 weight" : "the " + std::to_string(count) + " weights";
    Fail(lines_.number(), fault.column, "expected " + weights + " into " + unit + ", found " + found);
  }

  void NoteFreeForm(std::string_view line, const WeightMatrix& matrix) {
    if (!notes_) return;
    if (notes_->firstFreeFormLine == 0) notes_->firstFreeFormLine = lines_.number();
    if (compare_ && !notes_->otherReading) CompareWithColumns(line, matrix);
  }

  void CompareWithColumns(std::string_view line, const WeightMatrix& matrix) {
    const double* native = matrix.values.data() + matrix.values.size() - matrix.columns;
    for (size_t k = 1; k <= matrix.columns; ++k) {
      const std::optional<double> program = ProgramColumnWeight(line, k);
      if (!program || *program != native[k - 1]) {
        notes_->otherReading = WeightTextNotes::OtherReading{lines_.number(), kColumnWidth * (k - 1) + 1, k, native[k - 1], program};
        return;
      }
    }
  }

  TextLines lines_;
  Workers workers_;
  bool compare_;
  WeightTextNotes* notes_;
};

}  // namespace

Network ReadWeightText(ByteSource& source, const WeightTextOptions& options, WeightTextNotes* notes) {
  Reader reader(source, options, notes);
  try {
    return reader.Read();
  } catch (const std::bad_alloc&) {
    throw NotEnoughMemory("line " + std::to_string(reader.line()) + ": " + kNotEnoughMemory);
  } catch (const std::length_error&) {
    throw NotEnoughMemory("line " + std::to_string(reader.line()) + ": " + kNotEnoughMemory);
  }
}

Network ReadWeightTextFile(const std::string& path, const WeightTextOptions& options, WeightTextNotes* notes) {
  FileSource source(path);
  return ReadWeightText(source, options, notes);
}

}  // namespace rlx::native
