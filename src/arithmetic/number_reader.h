#pragma once
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace rlx::arithmetic {

// A number beyond what the reader can give: a decimal value beyond the largest double, or a
// hexadecimal or octal value beyond 32 bits. The program reports it as its "Overflow" failure.
class NumberOverflow : public std::overflow_error {
 public:
  NumberOverflow() : std::overflow_error("number beyond the range of a double") {}
};

// Turns a text into a number the way every number of the program's files is read.
//
// Decimal form: blanks, tabs, CR and LF are ignored everywhere; an optional sign; digits with at
// most one point (a second point ends the number); an optional exponent, E or D in either case
// with an optional sign and digits (the letter alone is exponent 0). The first character that
// does not fit ends the number, and a text without digits is 0. Up to 18 significant digits are
// taken, further ones only shift the point; the value is rounded correctly to the nearest double
// (a value too small for a double gives the nearest one, or 0).
//
// Other bases: after leading blanks, tabs and LFs, "&H" starts a hexadecimal integer, "&O" or a
// lone "&" an octal one, with no blanks inside. A value up to 16 bits is a signed 16-bit number
// (&HFFFF is -1), a larger one up to 32 bits a signed 32-bit number.
//
// Throws NumberOverflow for a decimal value beyond the largest double and for a hexadecimal or
// octal value beyond 32 bits.
double ReadNumber(std::string_view text);

// How far the syntax above reads into a text: `used` counts the characters from the start of
// the text to the end of the last one the number takes (blanks it steps over included, blanks
// after it not), and `hasDigit` says whether a digit of the number itself was among them (the
// exponent's digits do not count: "E5" holds none). A text is exactly one number when, without
// blanks around it, `used` is its whole length and `hasDigit` holds.
struct NumberExtent {
  size_t used = 0;
  bool hasDigit = false;
};
NumberExtent MeasureNumber(std::string_view text);

}  // namespace rlx::arithmetic
