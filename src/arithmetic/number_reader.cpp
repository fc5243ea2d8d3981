#include "arithmetic/number_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

namespace rlx::arithmetic {
namespace {

constexpr size_t kSignificantDigits = 18;
// Exponents are clamped here while they are read: far beyond any double either way, yet far
// from the limits of the integer that holds them.
constexpr int64_t kExponentClamp = 1'000'000;

bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsExponentLetter(int c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// Walks a decimal text, stepping over the characters the decimal form ignores, and remembers
// where the last character it took ends.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  int Peek() {
    while (position_ < text_.size() && IsIgnored(text_[position_])) ++position_;
    return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : -1;
  }
  void Advance() { end_ = ++position_; }
  size_t end() const { return end_; }

 private:
  std::string_view text_;
  size_t position_ = 0, end_ = 0;
};

// The value is digits x 10^exponent, digits holding the significant ones without leading zeros.
struct DecimalNumber {
  bool negative = false;
  char digits[kSignificantDigits + 24];  // room for the exponent written after them
  size_t digitCount = 0;
  int64_t exponent = 0;
  bool anyDigit = false;  // leading zeros included
};

// Phase 1: an optional sign.
void ReadSign(Cursor& cursor, DecimalNumber& number) {
  const int c = cursor.Peek();
  if (c == '+' || c == '-') {
    number.negative = c == '-';
    cursor.Advance();
  }
}

// Phase 2: digits with at most one point; a second point ends them.
void ReadDigits(Cursor& cursor, DecimalNumber& number) {
  bool point = false;
  for (int c = cursor.Peek(); IsDigit(c) || (c == '.' && !point); c = cursor.Peek()) {
    cursor.Advance();
    if (c == '.') {
      point = true;
      continue;
    }
    number.anyDigit = true;
    if (number.digitCount < kSignificantDigits) {
      if (c != '0' || number.digitCount != 0) number.digits[number.digitCount++] = static_cast<char>(c);
      if (point) --number.exponent;
    } else if (!point) {  // beyond the significant digits: only the point moves
      ++number.exponent;
    }
  }
}

// Phase 3: an optional exponent, the letter alone meaning 0.
void ReadExponent(Cursor& cursor, DecimalNumber& number) {
  if (!IsExponentLetter(cursor.Peek())) return;
  cursor.Advance();
  bool negative = false;
  int c = cursor.Peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    cursor.Advance();
  }
  int64_t written = 0;
  for (c = cursor.Peek(); IsDigit(c); c = cursor.Peek()) {
    cursor.Advance();
    if (written < kExponentClamp) written = written * 10 + (c - '0');
  }
  number.exponent += negative ? -written : written;
}

DecimalNumber ReadDecimal(Cursor& cursor) {
  DecimalNumber number;
  ReadSign(cursor, number);
  ReadDigits(cursor, number);
  ReadExponent(cursor, number);
  return number;
}

// Phase 4: the nearest double, through the standard conversion of the digits and exponent.
double ToDouble(DecimalNumber& number) {
  if (number.digitCount == 0) return 0.0;
  const int64_t exponent = std::clamp(number.exponent, -kExponentClamp, kExponentClamp);
  // The value lies in [10^(order-1), 10^order).
  const int64_t order = static_cast<int64_t>(number.digitCount) + exponent;
  if (order > 310) throw NumberOverflow();
  if (order < -330) return 0.0;
  char* const digits = number.digits;
  char* end = digits + number.digitCount;
  *end++ = 'e';
  end = std::to_chars(end, digits + sizeof number.digits, exponent).ptr;
  double value = 0.0;
  if (std::from_chars(digits, end, value).ec == std::errc::result_out_of_range) {
    if (order > 0) throw NumberOverflow();
    value = 0.0;  // below half the smallest double
  }
  return number.negative && value != 0.0 ? -value : value;
}

// An integer in another base: the text after the ampersand is an optional base letter and
// digits, with no blanks inside.
struct BasedDigits {
  int base = 8;
  size_t begin = 0, end = 0;  // the digits, within the text after the ampersand
};

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < base ? value : -1;
}

BasedDigits FindBasedDigits(std::string_view text) {
  BasedDigits found;
  if (!text.empty() && (text[0] == 'H' || text[0] == 'h')) {
    found.base = 16;
    found.begin = 1;
  } else if (!text.empty() && (text[0] == 'O' || text[0] == 'o')) {
    found.begin = 1;
  }
  found.end = found.begin;
  while (found.end < text.size() && DigitValue(text[found.end], found.base) >= 0) ++found.end;
  return found;
}

// A value beyond 32 bits has no signed form to take, so it is refused as an overflow rather
// than cut to its low bits.
double BasedValue(std::string_view text, const BasedDigits& found) {
  uint64_t value = 0;
  for (size_t k = found.begin; k < found.end; ++k) {
    value = value * static_cast<uint64_t>(found.base) + static_cast<uint64_t>(DigitValue(text[k], found.base));
    if (value > 0xFFFF'FFFFu) throw NumberOverflow();
  }
  const int64_t wrap = value <= 0xFFFFu ? 0x1'0000 : 0x1'0000'0000;
  const auto unsignedValue = static_cast<int64_t>(value);
  return static_cast<double>(unsignedValue >= wrap / 2 ? unsignedValue - wrap : unsignedValue);
}

// Where the ampersand of a based integer stands: only blanks, tabs and LFs may come before it.
size_t AmpersandAt(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t' || text[first] == '\n')) ++first;
  return first < text.size() && text[first] == '&' ? first : std::string_view::npos;
}

}  // namespace

double ReadNumber(std::string_view text) {
  if (const size_t ampersand = AmpersandAt(text); ampersand != std::string_view::npos) {
    const std::string_view based = text.substr(ampersand + 1);
    return BasedValue(based, FindBasedDigits(based));
  }
  Cursor cursor(text);
  DecimalNumber number = ReadDecimal(cursor);
  return ToDouble(number);
}

NumberExtent MeasureNumber(std::string_view text) {
  if (const size_t ampersand = AmpersandAt(text); ampersand != std::string_view::npos) {
    const BasedDigits found = FindBasedDigits(text.substr(ampersand + 1));
    return {ampersand + 1 + found.end, found.end > found.begin};
  }
  Cursor cursor(text);
  const DecimalNumber number = ReadDecimal(cursor);
  return {cursor.end(), number.anyDigit};
}

}  // namespace rlx::arithmetic
