#include "network/weight_columns.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace rlx::network {
namespace {

constexpr size_t kColumnWidth = 7;
constexpr size_t kNumberWidth = kColumnWidth - 1;  // the leading blank keeps columns apart
// At and above a million no fixed form fits six characters.
constexpr double kFixedLimit = 1e6;

double ReadBack(std::string_view text) {
  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) return HUGE_VAL;
  return value;
}

std::string Printed(const char* format, int precision, double magnitude) {
  char text[400];  // %.0f of the largest double has 309 digits
  std::snprintf(text, sizeof text, format, precision, magnitude);
  return text;
}

// The most decimals that fit, the point dropped when none do.
std::optional<std::string> FixedText(double magnitude, size_t width) {
  if (magnitude >= kFixedLimit) return std::nullopt;
  for (int decimals = static_cast<int>(width) - 1; decimals >= 0; --decimals) {
    std::string text = Printed("%.*f", decimals, magnitude);
    if (text.starts_with("0.")) text.erase(0, 1);
    if (text.size() <= width) return text;
  }
  return std::nullopt;
}

// The most mantissa digits that fit, the exponent without a plus sign or leading zeros.
std::optional<std::string> ExponentText(double magnitude, size_t width) {
  for (int decimals = static_cast<int>(width); decimals >= 0; --decimals) {
    const std::string printed = Printed("%.*e", decimals, magnitude);
    const size_t e = printed.find('e');
    const int exponent = std::atoi(printed.c_str() + e + 1);
    std::string text = printed.substr(0, e) + "E" + (exponent < 0 ? "-" : "") + std::to_string(std::abs(exponent));
    if (text.size() <= width) return text;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> WeightColumnText(double weight) {
  if (!std::isfinite(weight)) return std::nullopt;
  const bool negative = std::signbit(weight);
  const std::string sign = negative ? "-" : "";
  const double magnitude = std::fabs(weight);
  const size_t width = kNumberWidth - sign.size();

  std::optional<std::string> best;
  double bestError = HUGE_VAL;
  for (const std::optional<std::string>& candidate : {FixedText(magnitude, width), ExponentText(magnitude, width)}) {
    if (!candidate) continue;
    const double value = ReadBack(*candidate);
    if (!std::isfinite(value) || std::fabs(value - magnitude) >= bestError) continue;  // a tie keeps the fixed form
    best = candidate;
    bestError = std::fabs(value - magnitude);
  }
  if (!best) return std::nullopt;
  const std::string number = ReadBack(*best) == 0.0 ? "0" : sign + *best;
  return std::string(kColumnWidth - number.size(), ' ') + number;
}

double ColumnValue(const std::string& column) {
  const size_t first = column.find_first_not_of(' ');
  return first == std::string::npos ? 0.0 : ReadBack(std::string_view(column).substr(first));
}

}  // namespace rlx::network
