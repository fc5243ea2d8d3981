#include "program/weight_file.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "arithmetic/sixteen_bit.h"
#include "program/line_reader.h"
#include "program/parse_number.h"
#include "channels/channels.h"
#include "channels/failures.h"

namespace rlx::program {
namespace {

namespace failure = channels::failure;
constexpr int kChannel = 1;
constexpr size_t kColumnWidth = 7;

namespace step {
constexpr uint16_t kScanLine = 1, kSplitLine = 2, kSizes = 3;
constexpr uint16_t kHiddenBlock = 4, kSeparator = 5, kOutputBlock = 6;
}  // namespace step

double RoundHalfToEven(double value) {
  const double nearest = std::round(value);  // halves away from zero
  if (std::fabs(value - std::trunc(value)) == 0.5 && std::fmod(nearest, 2.0) != 0.0) {
    return nearest - std::copysign(1.0, value);
  }
  return nearest;
}

}  // namespace

namespace {

constexpr size_t kHeaderFields = 6;
constexpr std::string_view kWeightsField = "weights ";

// What SplitHeaderFields asks of every line, without taking the fields apart: the blanks are
// counted eight bytes at a time (a preamble line has its sixth blank well inside it).
void CheckHeaderBlanks(std::string_view line) {
  constexpr uint64_t kOnes = 0x0101'0101'0101'0101, kLow7 = 0x7F7F'7F7F'7F7F'7F7F, kHighBits = ~kLow7;
  size_t blanks = 0, k = 0;
  for (; k + 8 <= line.size() && blanks < kHeaderFields; k += 8) {
    uint64_t word;
    std::memcpy(&word, line.data() + k, sizeof word);
    const uint64_t x = word ^ (kOnes * ' ');  // a blank becomes a zero byte
    const uint64_t marks = (~(((x & kLow7) + kLow7) | x) & kHighBits) >> 7;  // 1 in each blank's byte
    blanks += static_cast<size_t>((marks * kOnes) >> 56);                       // their sum, in the top byte
  }
  for (; k < line.size() && blanks < kHeaderFields; ++k) blanks += line[k] == ' ' ? 1 : 0;
  if (blanks < kHeaderFields) throw channels::RuntimeFailure(failure::kIllegalFunctionCall);
}

}  // namespace

std::array<std::string_view, 6> SplitHeaderFields(std::string_view line) {
  std::array<std::string_view, 6> fields;
  size_t position = 0;
  for (std::string_view& field : fields) {
    const size_t blank = line.find(' ', position);
    if (blank == std::string_view::npos) throw channels::RuntimeFailure(failure::kIllegalFunctionCall);
    field = line.substr(position, blank - position);
    position = blank + 1;
  }
  return fields;
}

int16_t SizeOf(std::string_view field) {
  const double size = RoundHalfToEven(ParseNumber(field));
  if (size < arithmetic::kSmallestInteger || size > arithmetic::kLargestInteger) throw channels::RuntimeFailure(failure::kOverflow);
  return static_cast<int16_t>(size);
}

std::string_view WeightColumn(std::string_view line, int column) {
  const size_t start = kColumnWidth * static_cast<size_t>(column - 1);
  if (start >= line.size()) return {};
  return line.substr(start, kColumnWidth);
}

// Each line is looked at where the reader holds it; only the weights line is taken apart (its
// first field is "weights" when it starts with that and a blank).
void ReadLayerSizes(Program& program) {
  std::string_view line;
  do {
    program.location = {unit::kWeightFile, step::kScanLine};
    line = ReadTextLineInPlace(program, kChannel);
    program.location = {unit::kWeightFile, step::kSplitLine};
    CheckHeaderBlanks(line);
  } while (!line.starts_with(kWeightsField));

  const std::array<std::string_view, 6> fields = SplitHeaderFields(line);
  program.location = {unit::kWeightFile, step::kSizes};
  WeightArrays& network = program.network;
  network.nOutputs = SizeOf(fields[5]);
  network.nHidden = SizeOf(fields[4]);
  network.nInputs = SizeOf(fields[3]);
  network.nLayers = SizeOf(fields[2]);
}

void ReadWeightBlocks(Program& program) {
  WeightArrays& network = program.network;
  program.location = {unit::kWeightFile, step::kHiddenBlock};
  for (int h = 1; h <= network.nHidden; ++h) {
    const std::string line = ReadTextLine(program, kChannel);
    for (int i = 1; i <= network.nInputs; ++i) network.weightsIH(h, i) = ParseNumber(WeightColumn(line, i));
  }

  program.location = {unit::kWeightFile, step::kSeparator};
  ReadTextLine(program, kChannel);

  program.location = {unit::kWeightFile, step::kOutputBlock};
  for (int o = 1; o <= network.nOutputs; ++o) {
    const std::string line = ReadTextLine(program, kChannel);
    for (int h = 1; h <= network.nHidden; ++h) network.weightsHO(o, h) = ParseNumber(WeightColumn(line, h));
  }
}

}  // namespace rlx::program
