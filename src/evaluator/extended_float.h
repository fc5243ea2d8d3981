#pragma once
#include <limits>

namespace rlx::evaluator {

// One step of a relevance sum, sum + a x b for non-negative finite doubles, computed as the
// floating-point unit of the machine the program was designed for computes it: the product and
// the new sum each rounded to a 64-bit significand (to nearest, ties to even), then the new sum
// rounded to a double as it is stored. Gives infinity when that double would be beyond the
// largest one. Plain double arithmetic floors differently where a sum lands at a whole number.
double AccumulateProductSoftware(double sum, double a, double b);

inline double AccumulateProduct(double sum, double a, double b) {
  if constexpr (std::numeric_limits<long double>::digits == 64 &&
                std::numeric_limits<long double>::max_exponent >= 16384) {
    const long double product = static_cast<long double>(a) * static_cast<long double>(b);
    const long double newSum = static_cast<long double>(sum) + product;
    return static_cast<double>(newSum);
  } else {
    return AccumulateProductSoftware(sum, a, b);
  }
}

}  // namespace rlx::evaluator
