// A whole weight file, the input bytes, through the steps the evaluation cycle takes with it:
// open on channel 1, the layer sizes, the two limits, the arrays, the weight blocks, the
// relevance. Every end is a result or one of the reader's failures, the arrays exist exactly
// when their bounds are allowed, and every relevance value is the non-negative, finite sum of
// the weight magnitudes. A second evaluation of the same file, after another network in the
// same program, ends the same way with the same values.
//
// The native reader reads the same bytes: it ends with a network or a ReadFailure, nothing else.
// Where it reads every weight line in column form and the program reads the file to the end
// (and the file ends its lines with CR, as the program knows them), both give the same sizes
// and the same weights bit for bit. Where the program reads the file and the native reader
// refuses it, the native message is one of the kinds its table of malformed files lists.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include <bit>
#include <string>

#include "program/relevance.h"
#include "program/weight_file.h"
#include "fuzz_check.h"
#include "native/weight_text.h"
#include "shared_machine.h"

namespace {

using rlx::program::WeightArrays;
using rlx::program::NumericArray;
using rlx::program::Program;

static_assert(std::numeric_limits<long double>::digits >= 64, "the reference sum needs extended precision");

// An earlier network, larger than most fuzz inputs, so that anything it leaves behind shows.
constexpr std::string_view kEarlierNetwork =
    "weights x 3 8 3 2 \r\n"
    "    1.5   -2.5    3.5   -4.5    5.5   -6.5    7.5   -8.5\r\n"
    "    0.1    0.2    0.3    0.4    0.5    0.6    0.7    0.8\r\n"
    "   -9.0    9.0   -9.0    9.0   -9.0    9.0   -9.0    9.0\r\n"
    "\r\n"
    "    1.0    2.0    3.0\r\n"
    "   -3.0   -2.0   -1.0\r\n";

bool IsReaderFailure(int number) {
  switch (number) {
    case 5: case 6: case 7: case 9: case 14: case 62: return true;
    default: return false;  // no fault is injected, so no channel failure is legitimate
  }
}

bool ArrayFits(int bound1, int bound2) {
  return bound1 >= 0 && bound2 >= 0 && (int64_t{bound1} + 1) * (int64_t{bound2} + 1) * 8 <= 65'536;
}

bool ArraysFit(const WeightArrays& n) {
  return ArrayFits(n.nHidden, n.nInputs) && ArrayFits(n.nOutputs, n.nHidden) && ArrayFits(n.nOutputs, n.nInputs);
}

void CheckArray(const NumericArray& array, int bound1, int bound2) {
  FUZZ_CHECK(array.bound1 == bound1 && array.bound2 == bound2);
  FUZZ_CHECK(array.values.size() == static_cast<size_t>(bound1 + 1) * static_cast<size_t>(bound2 + 1));
}

// Row and column 0 are never written; every element is a finite number.
void CheckElements(const NumericArray& array) {
  for (int a = 0; a <= array.bound1; ++a) {
    for (int b = 0; b <= array.bound2; ++b) {
      FUZZ_CHECK(std::isfinite(array(a, b)));
      if (a == 0 || b == 0) FUZZ_CHECK(array(a, b) == 0.0);
    }
  }
}

long double ReferenceRelevance(const WeightArrays& n, int o, int i) {
  long double sum = 0;
  for (int h = 1; h <= n.nHidden; ++h) {
    sum += std::fabs(static_cast<long double>(n.weightsIH(h, i))) *
           std::fabs(static_cast<long double>(n.weightsHO(o, h)));
  }
  return sum;
}

// Sums of at most 8,192 non-negative terms: the stored double is within a few units of its last
// place of the extended-precision reference.
constexpr long double kRelativeTolerance = 1e-12L;
constexpr long double kAbsoluteTolerance = 1e-300L;

bool SomeSumOverflows(const WeightArrays& n) {
  for (int o = 1; o <= n.nOutputs; ++o) {
    for (int i = 1; i <= n.nInputs; ++i) {
      if (ReferenceRelevance(n, o, i) >= static_cast<long double>(DBL_MAX) * (1 - kRelativeTolerance)) return true;
    }
  }
  return false;
}

void CheckRelevance(const WeightArrays& n) {
  CheckElements(n.relevance);
  for (int o = 1; o <= n.nOutputs; ++o) {
    for (int i = 1; i <= n.nInputs; ++i) {
      const double value = n.relevance(o, i);
      FUZZ_CHECK(std::isfinite(value) && value >= 0.0);
      const long double reference = ReferenceRelevance(n, o, i);
      FUZZ_CHECK(std::fabs(static_cast<long double>(value) - reference) <= reference * kRelativeTolerance + kAbsoluteTolerance);
    }
  }
}

struct Outcome {
  std::optional<int> failure;
  bool limited = false;
  int16_t nLayers = 0, nInputs = 0, nHidden = 0, nOutputs = 0;
  std::vector<double> weightsIH, weightsHO, relevance;
  bool operator==(const Outcome&) const = default;
};

enum class Stage { Sizes, Arrays, Weights, Relevance, Done };

Outcome Evaluate(Program& p, std::string_view contents) {
  const WeightArrays& n = p.network;
  Outcome outcome;
  Stage stage = Stage::Sizes;
  try {
    OpenOnChannel1(p, "NET.MTX", contents);
    rlx::program::ReadLayerSizes(p);
    outcome.nLayers = n.nLayers;
    outcome.nInputs = n.nInputs;
    outcome.nHidden = n.nHidden;
    outcome.nOutputs = n.nOutputs;
    if (n.nLayers > 3 || n.nOutputs > 9) {
      outcome.limited = true;
      return outcome;
    }
    stage = Stage::Arrays;
    rlx::program::CreateEvaluationArrays(p);
    FUZZ_CHECK(ArraysFit(n));
    CheckArray(n.weightsIH, n.nHidden, n.nInputs);
    CheckArray(n.weightsHO, n.nOutputs, n.nHidden);
    CheckArray(n.relevance, n.nOutputs, n.nInputs);
    FUZZ_CHECK(n.inputNames.size() == static_cast<size_t>(n.nInputs) + 1);
    FUZZ_CHECK(n.outputNames.size() == static_cast<size_t>(n.nOutputs) + 1);
    stage = Stage::Weights;
    rlx::program::ReadWeightBlocks(p);
    CheckElements(n.weightsIH);
    CheckElements(n.weightsHO);
    stage = Stage::Relevance;
    rlx::program::ComputeRelevance(p);
    CheckRelevance(n);
    stage = Stage::Done;
  } catch (const rlx::channels::RuntimeFailure& failure) {
    outcome.failure = failure.number();
    FUZZ_CHECK(IsReaderFailure(failure.number()));
    if (failure.number() == 9) FUZZ_CHECK(stage == Stage::Arrays && !ArraysFit(n));
    if (stage == Stage::Arrays) FUZZ_CHECK(failure.number() == 9 || failure.number() == 7);
    if (stage == Stage::Relevance) FUZZ_CHECK(failure.number() == 6 && SomeSumOverflows(n));
  }
  if (stage >= Stage::Weights) {
    outcome.weightsIH = n.weightsIH.values;
    outcome.weightsHO = n.weightsHO.values;
    outcome.relevance = n.relevance.values;
  }
  return outcome;
}

// The kinds of message the native reader gives a malformed file, after "line L, column C: ".
bool IsListedFault(const std::string& message) {
  static const char* const kKinds[] = {
      "expected a number, found ", "expected a number within the range of a double, found ",
      "expected a number in the seven-character column ", "expected the 1 weight into ", "expected line ",
      "expected the separator line before ", "expected a number of ", "expected a layer count within range",
      "expected as many layer sizes as the layer count ", "expected at least six blanks on every line",
      "expected a weights line, found the end of the file"};
  const size_t after = message.find(": ");
  if (message.rfind("line ", 0) != 0 || after == std::string::npos) return false;
  const std::string what = message.substr(after + 2);
  for (const char* kind : kKinds) {
    if (what.rfind(kind, 0) == 0) return true;
  }
  return what.rfind("expected the ", 0) == 0 && what.find(" weights into ") != std::string::npos;
}

std::vector<double> ProgramMatrix(const std::vector<double>& values, int16_t rows, int16_t columns) {
  std::vector<double> matrix;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) matrix.push_back(values[static_cast<size_t>(r) * (static_cast<size_t>(columns) + 1) + c]);
  }
  return matrix;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (std::bit_cast<uint64_t>(a[k]) != std::bit_cast<uint64_t>(b[k])) return false;
  }
  return true;
}

void CheckNativeReading(std::string_view contents, const Outcome& program) {
  const bool programRead = !program.failure && !program.limited;
  rlx::native::WeightTextNotes notes;
  rlx::native::Network network;
  try {
    rlx::native::MemorySource source(contents);
    network = rlx::native::ReadWeightText(source, {.threads = 2}, &notes);
  } catch (const rlx::native::ReadFailure& failure) {
    if (programRead) FUZZ_CHECK(IsListedFault(failure.what()));
    return;
  }
  FUZZ_CHECK(network.sizes.size() >= 3 && network.layers.size() + 1 == network.sizes.size());
  for (size_t k = 0; k < network.layers.size(); ++k) {
    const rlx::native::WeightMatrix& layer = network.layers[k];
    FUZZ_CHECK(layer.columns == network.sizes[k] && layer.rows == network.sizes[k + 1]);
    FUZZ_CHECK(layer.values.size() == layer.rows * layer.columns);
    for (double weight : layer.values) FUZZ_CHECK(std::isfinite(weight));
  }
  if (!programRead || notes.firstFreeFormLine != 0 || notes.firstLfLine != 0 || notes.byteOrderMark) return;
  FUZZ_CHECK(network.sizes.size() == 3);
  FUZZ_CHECK(network.sizes[0] == static_cast<size_t>(program.nInputs) && network.sizes[1] == static_cast<size_t>(program.nHidden) &&
             network.sizes[2] == static_cast<size_t>(program.nOutputs));
  FUZZ_CHECK(SameBits(network.layers[0].values, ProgramMatrix(program.weightsIH, program.nHidden, program.nInputs)));
  FUZZ_CHECK(SameBits(network.layers[1].values, ProgramMatrix(program.weightsHO, program.nOutputs, program.nHidden)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view contents(reinterpret_cast<const char*>(data), size);

  rlx::pc::Machine& machine = SharedMachine().machine;
  Program fresh(machine);
  const Outcome first = Evaluate(fresh, contents);
  fresh.channels.AbandonAll();  // no DOS handle outlives the program that opened it
  CheckNativeReading(contents, first);

  Program reused(machine);
  const Outcome earlier = Evaluate(reused, kEarlierNetwork);
  FUZZ_CHECK(!earlier.failure && !earlier.limited);
  FUZZ_CHECK(Evaluate(reused, contents) == first);
  reused.channels.AbandonAll();
  return 0;
}
