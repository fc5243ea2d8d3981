#include "native_outputs/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace rlx::native_outputs {

std::string ShortestDecimal(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string WholeDigits(double value) {
  const double whole = std::floor(value);
  if (std::fabs(whole) < 1e15) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(whole));
    return std::string(digits, result.ptr);
  }
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", std::floor(value));
  return text;
}

}  // namespace rlx::native_outputs
