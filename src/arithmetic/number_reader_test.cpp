#include "arithmetic/number_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace rlx::arithmetic {
namespace {

struct NumberCase {
  std::string text;
  double value;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ReadNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumberTest, GivesTheNearestDouble) {
  const double value = ReadNumber(GetParam().text);
  EXPECT_EQ(value, GetParam().value);
  EXPECT_EQ(std::signbit(value), std::signbit(GetParam().value));
}

const double kSmallest = std::numeric_limits<double>::denorm_min();
const double kLargest = std::numeric_limits<double>::max();

INSTANTIATE_TEST_SUITE_P(
    Decimal, ReadNumberTest,
    ::testing::Values(
        NumberCase{"", 0.0}, NumberCase{"   ", 0.0}, NumberCase{"abc", 0.0}, NumberCase{".", 0.0},
        NumberCase{"-", 0.0}, NumberCase{"-0", 0.0}, NumberCase{"E5", 0.0}, NumberCase{"--1", 0.0},
        NumberCase{"1", 1.0}, NumberCase{"+2", 2.0}, NumberCase{"-7", -7.0},
        // Blanks, tabs, CR and LF are ignored between all the characters of a number.
        NumberCase{"- 1 2.5", -12.5}, NumberCase{"\t3\r\n", 3.0}, NumberCase{"1 E 2", 100.0},
        NumberCase{"  0.125", 0.125}, NumberCase{"-1.5   ", -1.5}, NumberCase{" - 1.5 ", -1.5},
        NumberCase{".5", 0.5}, NumberCase{"5.", 5.0}, NumberCase{"1.5.7", 1.5}, NumberCase{"12abc", 12.0},
        NumberCase{"1-2", 1.0},
        // Exponents: E or D in either case; the letter alone is exponent 0.
        NumberCase{"1E1", 10.0}, NumberCase{"1e1", 10.0}, NumberCase{"1D2", 100.0}, NumberCase{"1d-2", 0.01},
        NumberCase{"2.5E+3", 2500.0}, NumberCase{"1E", 1.0}, NumberCase{"1E+", 1.0}, NumberCase{"3D x", 3.0},
        NumberCase{"1e2.5", 100.0},
        // Correct rounding, and leading zeros are not significant digits.
        NumberCase{"0.1", 0.1}, NumberCase{"0000000000000000000001", 1.0},
        NumberCase{"0.0000000000000000000001234", 1.234e-22}, NumberCase{"123456789012345678", 123456789012345678.0},
        NumberCase{"9007199254740993", 9007199254740992.0}, NumberCase{"9007199254740993.1", 9007199254740994.0},
        // Digits past the eighteenth only move the point: this one stops at ...993.00, a tie.
        NumberCase{"9007199254740993.00001", 9007199254740992.0}, NumberCase{"12345678901234567890", 12345678901234567800.0},
        NumberCase{"0.12345678901234567890123", 0.123456789012345678},
        // The ends of the double range.
        NumberCase{"1.7976931348623157e308", kLargest}, NumberCase{"1.7976931348623158D308", kLargest},
        NumberCase{"-1.7976931348623157e308", -kLargest},
        NumberCase{"2.2250738585072014e-308", std::numeric_limits<double>::min()},
        NumberCase{"4.9406564584124654e-324", kSmallest}, NumberCase{"3e-324", kSmallest}, NumberCase{"2e-324", 0.0},
        // Half the smallest double is 2.4703282292062327208...e-324.
        NumberCase{"2.4703282292062328e-324", kSmallest}, NumberCase{"2.4703282292062327e-324", 0.0},
        NumberCase{"1e-400", 0.0}, NumberCase{"-1e-400", 0.0}, NumberCase{"1e-99999999999999999999", 0.0},
        NumberCase{"0e999999999999", 0.0}, NumberCase{"0.001e311", 1e308},
        NumberCase{std::string("1") + std::string(300, '0') + "e-300", 1.0},
        NumberCase{std::string("0.") + std::string(400, '0') + "1e401", 1.0}));

INSTANTIATE_TEST_SUITE_P(
    OtherBases, ReadNumberTest,
    ::testing::Values(NumberCase{"&H10", 16.0}, NumberCase{"&h1f", 31.0}, NumberCase{"  &H10", 16.0},
                      NumberCase{"\t\n&H10", 16.0}, NumberCase{"&H7FFF", 32767.0}, NumberCase{"&H8000", -32768.0},
                      NumberCase{"&HFFFF", -1.0}, NumberCase{"&H10000", 65536.0},
                      NumberCase{"&H7FFFFFFF", 2147483647.0}, NumberCase{"&H80000000", -2147483648.0},
                      NumberCase{"&HFFFFFFFF", -1.0}, NumberCase{"&H0000000000FF", 255.0},
                      NumberCase{"&O17", 15.0}, NumberCase{"&o777", 511.0}, NumberCase{"&17", 15.0},
                      NumberCase{"&O177777", -1.0}, NumberCase{"&8", 0.0}, NumberCase{"&", 0.0},
                      NumberCase{"&HG", 0.0}, NumberCase{"&H1G", 1.0},
                      // No blanks inside: the blank ends the number.
                      NumberCase{"&H 10", 0.0}, NumberCase{"&H1 0", 1.0}, NumberCase{"-&H10", 0.0}));

class ReadNumberOverflowTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ReadNumberOverflowTest, ThrowsNumberOverflow) { EXPECT_THROW(ReadNumber(GetParam()), NumberOverflow); }

INSTANTIATE_TEST_SUITE_P(BeyondTheRange, ReadNumberOverflowTest,
                         ::testing::Values("1.8e308", "-1.8e308", "1.7976931348623159e308", "1e309",
                                           "1e99999999999999999999", std::string("1") + std::string(400, '0'),
                                           "&H100000000", "&O40000000000", "&HFFFFFFFFFFFFFFFFFFFF"));

// How far the syntax reads, phase by phase: what each phase takes, where it stops, and whether
// the number held a digit of its own.
struct ExtentCase {
  std::string text;
  size_t used;
  bool hasDigit;
};

void PrintTo(const ExtentCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class MeasureNumberTest : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(MeasureNumberTest, TellsWhatTheSyntaxTakes) {
  const NumberExtent extent = MeasureNumber(GetParam().text);
  EXPECT_EQ(extent.used, GetParam().used);
  EXPECT_EQ(extent.hasDigit, GetParam().hasDigit);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, MeasureNumberTest,
    ::testing::Values(
        // Nothing, or nothing the syntax takes.
        ExtentCase{"", 0, false}, ExtentCase{"   ", 0, false}, ExtentCase{"abc", 0, false},
        ExtentCase{"NaN", 0, false}, ExtentCase{"Inf", 0, false},
        // The sign alone, and twice.
        ExtentCase{"-", 1, false}, ExtentCase{"+", 1, false}, ExtentCase{"--1", 1, false},
        // Digits and the point; a second point ends them; leading zeros are digits.
        ExtentCase{"12", 2, true}, ExtentCase{"1.5", 3, true}, ExtentCase{".", 1, false},
        ExtentCase{".5", 2, true}, ExtentCase{"5.", 2, true}, ExtentCase{"1.2.3", 3, true},
        ExtentCase{"000", 3, true}, ExtentCase{"1.5abc", 3, true},
        // Blanks inside are stepped over, blanks after are not counted.
        ExtentCase{"- 1 2", 5, true}, ExtentCase{"  7  ", 3, true},
        // The exponent: its letter alone, a sign, digits; its digits are no digits of the number.
        ExtentCase{"1E5", 3, true}, ExtentCase{"1.5D+02", 7, true}, ExtentCase{"1e", 2, true},
        ExtentCase{"1e-", 3, true}, ExtentCase{"E5", 2, false}, ExtentCase{"1e2.5", 3, true},
        ExtentCase{"1e999", 5, true},
        // Other bases: the letter, digits of the base, no blanks inside.
        ExtentCase{"&H1F", 4, true}, ExtentCase{"&h1fz", 4, true}, ExtentCase{"&O17", 4, true},
        ExtentCase{"&17", 3, true}, ExtentCase{"&", 1, false}, ExtentCase{"&H", 2, false},
        ExtentCase{"&HG", 2, false}, ExtentCase{"&8", 1, false}, ExtentCase{"&H1 0", 3, true},
        ExtentCase{" &H10", 5, true}, ExtentCase{"&HFFFFFFFFFF", 12, true}));

}  // namespace
}  // namespace rlx::arithmetic
