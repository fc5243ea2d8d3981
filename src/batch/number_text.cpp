#include "batch/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace rlx::batch {

std::string ShortestDecimal(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string WholeDigits(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", std::floor(value));
  return text;
}

}  // namespace rlx::batch
