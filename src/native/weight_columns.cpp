#include "native/weight_columns.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "arithmetic/number_reader.h"

namespace rlx::native {
namespace {

constexpr size_t kColumnWidth = 7;
constexpr size_t kNumberWidth = kColumnWidth - 1;  // the leading blank keeps columns apart

// What the program reads a text as; HUGE_VAL where it overflows.
double ReadBack(std::string_view text) {
  try {
    return arithmetic::ReadNumber(text);
  } catch (const arithmetic::NumberOverflow&) {
    return HUGE_VAL;
  }
}

// A magnitude rounded to a count of significant digits: the digits, and the power of ten of the
// first (4.3e-5 to two digits: "43" and -5).
struct Digits {
  std::string digits;
  int lead = 0;
};
Digits RoundedTo(double magnitude, int count) {
  char printed[32];
  std::snprintf(printed, sizeof printed, "%.*e", count - 1, magnitude);
  const std::string_view text(printed);
  const size_t e = text.find('e');
  Digits rounded{std::string(1, text[0]), std::atoi(printed + e + 1)};
  if (count > 1) rounded.digits += text.substr(2, e - 2);
  return rounded;
}

// One unit of the last digit less, for digits that round up beyond the largest double.
Digits OneLess(Digits d) {
  size_t at = d.digits.size();
  while (d.digits[--at] == '0') d.digits[at] = '9';
  --d.digits[at];
  if (d.digits.front() == '0') {
    d.digits.erase(0, 1);
    --d.lead;
  }
  return d;
}

// The digits as a plain decimal, without a leading zero before the point (".00043", "430", "4.3").
std::string DecimalForm(const Digits& d) {
  const int before = d.lead + 1, count = static_cast<int>(d.digits.size());
  if (before >= count) return d.digits + std::string(static_cast<size_t>(before - count), '0');
  if (before <= 0) return "." + std::string(static_cast<size_t>(-before), '0') + d.digits;
  return d.digits.substr(0, static_cast<size_t>(before)) + "." + d.digits.substr(static_cast<size_t>(before));
}

// The digits with the point after `before` of them and an exponent ("43E-6", "4.3E-5", ".43E-4").
std::string ExponentForm(const Digits& d, size_t before) {
  const std::string mantissa = before == d.digits.size() ? d.digits : d.digits.substr(0, before) + "." + d.digits.substr(before);
  return mantissa + "E" + std::to_string(d.lead + 1 - static_cast<int>(before));
}

struct Form {
  std::string text;
  double error = HUGE_VAL;
  bool exponent = false;
};

// Closer first; on a tie the plain decimal, then the shorter, then the one without a point.
bool Better(const Form& a, const Form& b) {
  if (a.error != b.error) return a.error < b.error;
  if (a.exponent != b.exponent) return !a.exponent;
  if (a.text.size() != b.text.size()) return a.text.size() < b.text.size();
  return a.text.find('.') == std::string::npos && b.text.find('.') != std::string::npos;
}

}  // namespace

std::optional<std::string> WeightColumnText(double weight) {
  if (!std::isfinite(weight)) return std::nullopt;
  const double magnitude = std::fabs(weight);
  if (magnitude == 0.0) return std::string(kColumnWidth - 1, ' ') + "0";
  const std::string sign = std::signbit(weight) ? "-" : "";
  const size_t width = kNumberWidth - sign.size();

  std::optional<Form> best;
  auto consider = [&](std::string text, bool exponent) {
    if (text.size() > width) return;
    const double value = ReadBack(text);
    if (!std::isfinite(value)) return;
    Form form{std::move(text), std::fabs(value - magnitude), exponent};
    if (!best || Better(form, *best)) best = std::move(form);
  };
  consider("0", false);
  for (int count = 1; count <= static_cast<int>(width); ++count) {
    Digits rounded = RoundedTo(magnitude, count);
    if (!std::isfinite(ReadBack(ExponentForm(rounded, rounded.digits.size())))) rounded = OneLess(rounded);
    if (rounded.digits.empty()) continue;
    consider(DecimalForm(rounded), false);
    for (size_t before = 0; before <= rounded.digits.size(); ++before) consider(ExponentForm(rounded, before), true);
  }
  if (!best) return std::nullopt;
  const std::string number = ReadBack(best->text) == 0.0 ? "0" : sign + best->text;
  return std::string(kColumnWidth - number.size(), ' ') + number;
}

double ColumnValue(const std::string& column) {
  const size_t first = column.find_first_not_of(' ');
  return first == std::string::npos ? 0.0 : ReadBack(std::string_view(column).substr(first));
}

}  // namespace rlx::native
