// ParseNumber on the input bytes: a finite double or "Overflow" (6), nothing else. The value is
// checked against an independent reading: the decimal form through strtod of the digits the
// rules take (18 significant ones at most, the rest only shifting the point), the ampersand forms
// by plain integer arithmetic. Blanks inserted between the characters of a decimal text and a
// sign put before it change the value as the rules say.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "program/parse_number.h"
#include "fuzz_check.h"
#include "channels/channels.h"

namespace {

constexpr size_t kSignificantDigits = 18;

std::optional<double> Parse(std::string_view text) {
  try {
    const double value = rlx::program::ParseNumber(text);
    FUZZ_CHECK(std::isfinite(value));
    return value;
  } catch (const rlx::channels::RuntimeFailure& failure) {
    FUZZ_CHECK(failure.number() == 6);
    return std::nullopt;
  }
}

bool Same(std::optional<double> a, std::optional<double> b) {
  if (!a || !b) return !a && !b;
  return *a == *b;  // 0 and -0 alike
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The ampersand form starts at the first character that is not a blank, tab or LF.
std::optional<size_t> AmpersandAt(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t' || text[first] == '\n')) ++first;
  if (first < text.size() && text[first] == '&') return first;
  return std::nullopt;
}

std::optional<double> ExpectedBased(std::string_view digits) {
  unsigned base = 8;
  if (!digits.empty() && (digits[0] == 'H' || digits[0] == 'h')) {
    base = 16;
    digits.remove_prefix(1);
  } else if (!digits.empty() && (digits[0] == 'O' || digits[0] == 'o')) {
    digits.remove_prefix(1);
  }
  uint64_t value = 0;
  for (char c : digits) {
    unsigned digit = 0;
    if (IsDigit(c)) digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else break;
    if (digit >= base) break;
    value = value * base + digit;
    if (value > 0xFFFF'FFFFu) return std::nullopt;
  }
  if (value <= 0xFFFF) return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(value)));
  return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

// The decimal form rebuilt as a text strtod reads the same way: blanks dropped, the significant
// digits beyond the 18th turned into zeros before the point and dropped after it, D as E.
std::optional<double> ExpectedDecimal(std::string_view text) {
  std::string compact;
  for (char c : text) {
    if (!IsBlank(c)) compact.push_back(c);
  }
  std::string number;
  size_t at = 0;
  if (at < compact.size() && (compact[at] == '+' || compact[at] == '-')) number.push_back(compact[at++]);
  size_t significant = 0;
  bool point = false;
  bool anyDigit = false;
  for (; at < compact.size(); ++at) {
    const char c = compact[at];
    if (c == '.' && !point) {
      point = true;
      number.push_back('.');
    } else if (IsDigit(c)) {
      anyDigit = true;
      if (significant > 0 || c != '0') ++significant;
      if (significant <= kSignificantDigits) number.push_back(c);
      else if (!point) number.push_back('0');
    } else {
      break;
    }
  }
  if (!anyDigit) return 0.0;
  if (at < compact.size() && (compact[at] == 'E' || compact[at] == 'e' || compact[at] == 'D' || compact[at] == 'd')) {
    ++at;
    std::string exponent = "e";
    if (at < compact.size() && (compact[at] == '+' || compact[at] == '-')) exponent.push_back(compact[at++]);
    bool exponentDigit = false;
    for (; at < compact.size() && IsDigit(compact[at]); ++at) {
      exponent.push_back(compact[at]);
      exponentDigit = true;
    }
    if (exponentDigit) number += exponent;
  }
  errno = 0;
  const double value = std::strtod(number.c_str(), nullptr);
  if (std::isinf(value)) return std::nullopt;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<double> value = Parse(text);

  if (const std::optional<size_t> ampersand = AmpersandAt(text)) {
    FUZZ_CHECK(Same(value, ExpectedBased(text.substr(*ampersand + 1))));
    return 0;
  }
  FUZZ_CHECK(Same(value, ExpectedDecimal(text)));

  // Blanks of all four kinds between every two characters change nothing.
  static constexpr char kBlanks[] = {' ', '\t', '\r', '\n'};
  std::string spread;
  for (size_t k = 0; k < text.size(); ++k) {
    spread.push_back(text[k]);
    spread.push_back(kBlanks[k % 4]);
  }
  FUZZ_CHECK(Same(Parse(spread), value));

  // A sign in front: minus negates, plus keeps, unless the text brings its own sign.
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  if (first == text.size() || (text[first] != '+' && text[first] != '-')) {
    const std::optional<double> negated = Parse("-" + std::string(text));
    FUZZ_CHECK(Same(negated, value ? std::optional<double>(-*value) : std::nullopt));
    FUZZ_CHECK(Same(Parse("+" + std::string(text)), value));
  }
  return 0;
}
