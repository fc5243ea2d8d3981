#include "evaluator/signed_sum.h"

#include "evaluator/extended_float.h"

namespace rlx::evaluator {

NumericArray ComputeSignedSum(const Program& program) {
  NumericArray sums{program.relevance.bound1, program.relevance.bound2, {}};
  sums.values.assign(program.relevance.values.size(), 0.0);
  for (int o = 1; o <= program.nOutputs; ++o) {
    for (int i = 1; i <= program.nInputs; ++i) {
      for (int h = 1; h <= program.nHidden; ++h) {
        sums(o, i) = AccumulateSignedProduct(sums(o, i), program.weightsIH(h, i), program.weightsHO(o, h));
      }
    }
  }
  return sums;
}

}  // namespace rlx::evaluator
