#pragma once
#include <cmath>
#include <vector>

#include "native/network.h"

namespace rlx::native {

// relevance(o, i) = sum over h of |w(i,h)| x |w(h,o)| for one hidden layer, plainly in double:
// what the tests judge the weight file's rounding by, apart from the measures themselves.
inline WeightMatrix PlainRelevance(const Network& network) {
  const WeightMatrix &intoHidden = network.layers[0], &intoOutputs = network.layers[1];
  WeightMatrix relevance{intoOutputs.rows, intoHidden.columns,
                         std::vector<double>(intoOutputs.rows * intoHidden.columns, 0.0)};
  for (size_t o = 0; o < relevance.rows; ++o) {
    for (size_t i = 0; i < relevance.columns; ++i) {
      for (size_t h = 0; h < intoHidden.rows; ++h) {
        relevance(o, i) += std::fabs(intoHidden(h, i)) * std::fabs(intoOutputs(o, h));
      }
    }
  }
  return relevance;
}

}  // namespace rlx::native
