#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace rlx::native {

// An IEEE half-precision value, given by its bits, as the double it is exactly: every float16,
// subnormals, infinities and NaN included, has one.
inline double WidenFloat16(uint16_t bits) {
  const bool negative = (bits & 0x8000u) != 0;
  const int exponent = (bits >> 10) & 0x1f;
  const int fraction = bits & 0x3ff;
  double magnitude;
  if (exponent == 0x1f) {
    magnitude = fraction == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
  } else if (exponent == 0) {
    magnitude = std::ldexp(fraction, -24);  // subnormal: fraction x 2^-14 x 2^-10
  } else {
    magnitude = std::ldexp(fraction + 1024, exponent - 25);
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace rlx::native
