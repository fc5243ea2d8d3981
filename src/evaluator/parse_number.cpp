#include "evaluator/parse_number.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "runtime/channels.h"
#include "runtime/failures.h"

namespace rlx::evaluator {
namespace {

namespace failure = runtime::failure;
constexpr size_t kSignificantDigits = 18;
// Exponents are clamped here while they are read: far beyond any double either way, yet far
// from the limits of the integer that holds them.
constexpr int64_t kExponentClamp = 1'000'000;

bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Walks the text, stepping over the characters the decimal form ignores.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  int Peek() {
    while (position_ < text_.size() && IsIgnored(text_[position_])) ++position_;
    return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : -1;
  }
  void Advance() { ++position_; }

 private:
  std::string_view text_;
  size_t position_ = 0;
};

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < base ? value : -1;
}

// The text after the ampersand. A value beyond 32 bits has no signed form to take, so it is
// refused as an overflow rather than cut to its low bits.
double ParseBasedInteger(std::string_view text) {
  int base = 8;
  size_t position = 0;
  if (!text.empty() && (text[0] == 'H' || text[0] == 'h')) {
    base = 16;
    position = 1;
  } else if (!text.empty() && (text[0] == 'O' || text[0] == 'o')) {
    position = 1;
  }
  uint64_t value = 0;
  for (; position < text.size(); ++position) {
    const int digit = DigitValue(text[position], base);
    if (digit < 0) break;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (value > 0xFFFF'FFFFu) throw runtime::RuntimeFailure(failure::kOverflow);
  }
  if (value <= 0xFFFFu) {
    return static_cast<double>(value >= 0x8000u ? static_cast<int64_t>(value) - 0x1'0000 : static_cast<int64_t>(value));
  }
  return static_cast<double>(value >= 0x8000'0000u ? static_cast<int64_t>(value) - 0x1'0000'0000 : static_cast<int64_t>(value));
}

double ParseDecimal(std::string_view text) {
  Cursor cursor(text);
  bool negative = false;
  int c = cursor.Peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    cursor.Advance();
  }

  // The value is digits x 10^exponent, digits holding the significant ones without leading zeros.
  char digits[kSignificantDigits + 24];  // room for the exponent that follows them
  size_t digitCount = 0;
  int64_t exponent = 0;
  bool point = false;
  for (c = cursor.Peek(); IsDigit(c) || (c == '.' && !point); c = cursor.Peek()) {
    cursor.Advance();
    if (c == '.') {
      point = true;
    } else if (digitCount < kSignificantDigits && (c != '0' || digitCount != 0)) {
      digits[digitCount++] = static_cast<char>(c);
      if (point) --exponent;
    } else if (digitCount < kSignificantDigits) {  // a leading zero
      if (point) --exponent;
    } else if (!point) {  // beyond the significant digits: only the point moves
      ++exponent;
    }
  }

  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    cursor.Advance();
    bool negativeExponent = false;
    c = cursor.Peek();
    if (c == '+' || c == '-') {
      negativeExponent = c == '-';
      cursor.Advance();
    }
    int64_t written = 0;
    for (c = cursor.Peek(); IsDigit(c); c = cursor.Peek()) {
      cursor.Advance();
      if (written < kExponentClamp) written = written * 10 + (c - '0');
    }
    exponent += negativeExponent ? -written : written;
  }

  if (digitCount == 0) return 0.0;
  if (exponent > kExponentClamp) exponent = kExponentClamp;
  if (exponent < -kExponentClamp) exponent = -kExponentClamp;

  // The value lies in [10^(order-1), 10^order).
  const int64_t order = static_cast<int64_t>(digitCount) + exponent;
  double value = 0.0;
  if (order > 310) throw runtime::RuntimeFailure(failure::kOverflow);
  if (order >= -330) {
    char* end = digits + digitCount;
    *end++ = 'e';
    end = std::to_chars(end, digits + sizeof digits, exponent).ptr;
    const auto result = std::from_chars(digits, end, value);
    if (result.ec == std::errc::result_out_of_range) {
      if (order > 0) throw runtime::RuntimeFailure(failure::kOverflow);
      value = 0.0;  // below half the smallest double
    }
  }
  return negative && value != 0.0 ? -value : value;
}

}  // namespace

double ParseNumber(std::string_view text) {
  // Only blanks, tabs and LFs may stand before the ampersand.
  size_t first = 0;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t' || text[first] == '\n')) ++first;
  if (first < text.size() && text[first] == '&') return ParseBasedInteger(text.substr(first + 1));
  return ParseDecimal(text);
}

}  // namespace rlx::evaluator
