#pragma once
#include <cmath>
#include <limits>

namespace rlx::arithmetic {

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

// sum + a x b for finite doubles of any sign, in the same arithmetic as AccumulateProduct. Where
// long double is not that 64-bit-significand format, terms of one sign go through the software
// routine and the rest through a fused multiply-add (one rounding instead of two).
inline double AccumulateSignedProduct(double sum, double a, double b) {
  if constexpr (std::numeric_limits<long double>::digits == 64 &&
                std::numeric_limits<long double>::max_exponent >= 16384) {
    const long double product = static_cast<long double>(a) * static_cast<long double>(b);
    return static_cast<double>(static_cast<long double>(sum) + product);
  } else {
    const bool productNegative = std::signbit(a) != std::signbit(b);
    if (productNegative == std::signbit(sum) || sum == 0.0) {
      const double magnitude = AccumulateProductSoftware(std::fabs(sum), std::fabs(a), std::fabs(b));
      return productNegative ? -magnitude : magnitude;
    }
    return std::fma(a, b, sum);
  }
}

}  // namespace rlx::arithmetic
