#pragma once
#include <cmath>
#include <cstdint>

namespace rlx::onnx {

// The IEEE half-precision number with these bits, exactly: every float16 is a double.
inline double WidenFloat16(uint16_t bits) {
  const int exponent = (bits >> 10) & 0x1f;
  const int fraction = bits & 0x3ff;
  const double sign = (bits & 0x8000) != 0 ? -1.0 : 1.0;
  if (exponent == 0x1f) return fraction == 0 ? sign * INFINITY : NAN;
  if (exponent == 0) return sign * std::ldexp(fraction, -24);  // subnormal
  return sign * std::ldexp(fraction + 1024, exponent - 25);
}

}  // namespace rlx::onnx
