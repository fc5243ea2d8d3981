#include "program_test_support/signed_sum.h"

#include "arithmetic/extended_float.h"

namespace rlx::program {

NumericArray ComputeSignedSum(const WeightArrays& network) {
  NumericArray sums{network.relevance.bound1, network.relevance.bound2, {}};
  sums.values.assign(network.relevance.values.size(), 0.0);
  for (int o = 1; o <= network.nOutputs; ++o) {
    for (int i = 1; i <= network.nInputs; ++i) {
      for (int h = 1; h <= network.nHidden; ++h) {
        sums(o, i) = arithmetic::AccumulateSignedProduct(sums(o, i), network.weightsIH(h, i), network.weightsHO(o, h));
      }
    }
  }
  return sums;
}

}  // namespace rlx::program
