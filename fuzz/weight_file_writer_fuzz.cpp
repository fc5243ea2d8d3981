// A network written as a weight file and read back by the program's own reader. Bytes 0 to 2
// give the inputs (1-24), hidden units (0-9) and outputs (1-9), bit 0 of byte 3 the scaling;
// the rest are the weights, eight bytes each as they stand in memory (0 where the input runs
// out). The writer refuses only weights that are not finite or too small to scale; anything it
// writes, the program reads with its sizes, every weight as the column says and near the
// weight, and every relevance within the change the writer reports.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "program/relevance.h"
#include "program/weight_file.h"
#include "fuzz_check.h"
#include "native_test_support/plain_relevance.h"
#include "native/weight_columns.h"
#include "native/weight_file_writer.h"
#include "shared_machine.h"

namespace {

using rlx::native::Network;
using rlx::native::PlainRelevance;
using rlx::native::WeightMatrix;

Network NetworkOf(const uint8_t* data, size_t size) {
  Network network;
  network.sizes = {1u + data[0] % 24u, data[1] % 10u, 1u + data[2] % 9u};
  size_t next = 4;
  for (size_t k = 0; k < 2; ++k) {
    WeightMatrix& layer = network.layers.emplace_back(WeightMatrix{network.sizes[k + 1], network.sizes[k], {}});
    for (size_t n = 0; n < layer.rows * layer.columns; ++n, next += sizeof(double)) {
      double weight = 0.0;
      if (next + sizeof weight <= size) std::memcpy(&weight, data + next, sizeof weight);
      layer.values.push_back(weight);
    }
  }
  return network;
}

bool AllFinite(const Network& network) {
  for (const WeightMatrix& layer : network.layers) {
    for (double weight : layer.values) {
      if (!std::isfinite(weight)) return false;
    }
  }
  return true;
}

void CheckWeight(double read, double original, double factor) {
  const double written = original * factor;
  FUZZ_CHECK(read == rlx::native::ColumnValue(*rlx::native::WeightColumnText(written)));
  FUZZ_CHECK(read == 0.0 || std::fabs(read - written) <= 0.5 * std::fabs(written));
}

void CheckReadBack(const Network& network, const rlx::native::WeightFile& file) {
  rlx::program::Program program(SharedMachine().machine);
  OpenOnChannel1(program, "NET.mtx", file.weights);
  rlx::program::ReadLayerSizes(program);
  const rlx::program::WeightArrays& read = program.network;
  FUZZ_CHECK(read.nLayers == 3 && read.nInputs == static_cast<int>(network.sizes[0]) &&
             read.nHidden == static_cast<int>(network.sizes[1]) && read.nOutputs == static_cast<int>(network.sizes[2]));
  rlx::program::CreateEvaluationArrays(program);
  rlx::program::ReadWeightBlocks(program);
  for (int h = 1; h <= read.nHidden; ++h) {
    for (int i = 1; i <= read.nInputs; ++i) {
      CheckWeight(read.weightsIH(h, i), network.layers[0](h - 1, i - 1), file.scaleFactors[0]);
    }
    for (int o = 1; o <= read.nOutputs; ++o) {
      CheckWeight(read.weightsHO(o, h), network.layers[1](o - 1, h - 1), file.scaleFactors[1]);
    }
  }
  const WeightMatrix relevance = PlainRelevance(network);
  const long double factor = static_cast<long double>(file.scaleFactors[0]) * file.scaleFactors[1];
  bool computed = true;
  try {
    rlx::program::ComputeRelevance(program);
  } catch (const rlx::channels::RuntimeFailure& failure) {
    FUZZ_CHECK(failure.number() == 6);
    computed = false;
  }
  for (int o = 1; computed && o <= read.nOutputs; ++o) {
    double largest = 0.0;
    for (int i = 1; i <= read.nInputs; ++i) largest = std::fmax(largest, relevance(o - 1, i - 1));
    if (!std::isfinite(largest) || largest < 1e-290) continue;  // below that, the factors' own rounding shows
    for (int i = 1; i <= read.nInputs; ++i) {
      const long double unscaled = read.relevance(o, i) / factor;  // as the writer judges it, beyond a double's range
      FUZZ_CHECK(std::fabs(unscaled - relevance(o - 1, i - 1)) / largest <= file.largestRelevanceChange + 1e-9);
    }
  }
  program.channels.AbandonAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const Network network = NetworkOf(data, size);
  const bool scale = (data[3] & 1) != 0;
  rlx::native::WeightFile file;
  try {
    file = rlx::native::WriteWeightFile(network, {.scale = scale, .source = "fuzz"}, PlainRelevance);
  } catch (const rlx::native::WeightFileRefusal& refusal) {
    const std::string message = refusal.what();
    if (!AllFinite(network)) {
      FUZZ_CHECK(message.ends_with("is not a finite number"));
    } else {
      FUZZ_CHECK(scale && message.ends_with("is too small"));
    }
    return 0;
  }
  FUZZ_CHECK(AllFinite(network));
  CheckReadBack(network, file);
  return 0;
}
