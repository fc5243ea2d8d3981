#include "program/relevance.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "arithmetic/extended_float.h"
#include "channels/failures.h"

namespace rlx::program {
namespace {

namespace failure = channels::failure;
constexpr int64_t kLargestArrayBytes = 65'536;

namespace step {
constexpr uint16_t kWeightsIH = 1, kWeightsHO = 2, kRelevance = 3, kInputNames = 4, kOutputNames = 5;
constexpr uint16_t kCompute = 6;
}  // namespace step

void CreateNumericArray(Program& program, NumericArray& array, uint16_t arrayStep, int bound1, int bound2) {
  program.location = {unit::kRelevance, arrayStep};
  array = NumericArray{};
  const int64_t elements = (int64_t{bound1} + 1) * (int64_t{bound2} + 1);
  if (bound1 < 0 || bound2 < 0 || elements * static_cast<int64_t>(sizeof(double)) > kLargestArrayBytes) {
    throw channels::RuntimeFailure(failure::kSubscriptOutOfRange);
  }
  ObtainStorage([&] { array.values.assign(static_cast<size_t>(elements), 0.0); });
  array.bound1 = bound1;
  array.bound2 = bound2;
}

void CreateNameArray(Program& program, std::vector<std::string>& names, uint16_t arrayStep, int bound) {
  program.location = {unit::kRelevance, arrayStep};
  std::vector<std::string>().swap(names);
  if (bound < 0) throw channels::RuntimeFailure(failure::kSubscriptOutOfRange);
  ObtainStorage([&] { names.assign(static_cast<size_t>(bound) + 1, std::string()); });
}

}  // namespace

void CreateEvaluationArrays(Program& program) {
  WeightArrays& network = program.network;
  CreateNumericArray(program, network.weightsIH, step::kWeightsIH, network.nHidden, network.nInputs);
  CreateNumericArray(program, network.weightsHO, step::kWeightsHO, network.nOutputs, network.nHidden);
  CreateNumericArray(program, network.relevance, step::kRelevance, network.nOutputs, network.nInputs);
  CreateNameArray(program, network.inputNames, step::kInputNames, network.nInputs);
  CreateNameArray(program, network.outputNames, step::kOutputNames, network.nOutputs);
}

void ComputeRelevance(Program& program) {
  program.location = {unit::kRelevance, step::kCompute};
  WeightArrays& network = program.network;
  for (int o = 1; o <= network.nOutputs; ++o) {
    for (int i = 1; i <= network.nInputs; ++i) {
      for (int h = 1; h <= network.nHidden; ++h) {
        const double sum = arithmetic::AccumulateProduct(network.relevance(o, i), std::fabs(network.weightsIH(h, i)),
                                             std::fabs(network.weightsHO(o, h)));
        if (std::isinf(sum)) throw channels::RuntimeFailure(failure::kOverflow);
        network.relevance(o, i) = sum;
      }
    }
  }
}

}  // namespace rlx::program
