/*
 * Checks that the software routine and AccumulateProduct give the same double for one step of the
 * sum. A table of hand-worked cases runs through both functions against one expected value,
 * covering ties, subnormals and the top of the range. A seeded random run then compares the two
 * functions with each other, which needs a long double with a 64-bit significand.
 */
#include "arithmetic/extended_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace rlx::arithmetic {
namespace {

const double kLargest = std::numeric_limits<double>::max();
const double kSmallest = std::numeric_limits<double>::denorm_min();
const double kInfinity = std::numeric_limits<double>::infinity();

struct StepCase {
  const char* what;
  double sum, a, b;
  double expected;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case shows its name rather than
// its raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.what; }

class AccumulateProductTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(AccumulateProductTest, SoftwareGivesTheExtendedResult) {
  const StepCase& c = GetParam();
  EXPECT_EQ(AccumulateProductSoftware(c.sum, c.a, c.b), c.expected);
}

// Where long double lacks the 64-bit format, AccumulateProduct forwards to the software routine,
// and this repeats the test above.
TEST_P(AccumulateProductTest, MachineGivesTheExtendedResult) {
  const StepCase& c = GetParam();
  EXPECT_EQ(AccumulateProduct(c.sum, c.a, c.b), c.expected);
}

// Near the top, neighbouring doubles are 2^971 apart. Adding 2^969 is a quarter step and rounds
// back to the largest; adding 2^970 is a tie, and since the largest has an odd significand, even
// lies upward, at infinity.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccumulateProductTest,
    ::testing::Values(
        StepCase{"zeros", 0.0, 0.0, 5.0, 0.0}, StepCase{"zero product", 3.0, 2.0, 0.0, 3.0},
        StepCase{"exact", 5.0, 1.5, 4.0, 11.0},
        // The exact sum 1 + 2^-53 + 2^-70 is past the double's halfway point, but its 64-bit
        // rounding lands on the halfway point, which then goes to even: 1.
        StepCase{"double rounding", 1.0, std::ldexp(1.0, -53) + std::ldexp(1.0, -70), 1.0, 1.0},
        // (1 + 2^-52)^2 = 1 + 2^-51 + 2^-104: the product alone loses its last bit.
        StepCase{"product rounded", 0.0, 1.0 + std::ldexp(1.0, -52), 1.0 + std::ldexp(1.0, -52),
                 1.0 + std::ldexp(1.0, -51)},
        StepCase{"tiny addend lost", 1.0, std::ldexp(1.0, -80), 1.0, 1.0},
        StepCase{"subnormal", 0.0, kSmallest, 1.0, kSmallest},
        StepCase{"subnormal tie to even", 0.0, kSmallest, 0.5, 0.0},
        StepCase{"subnormal above the tie", 0.0, kSmallest, 0.75, kSmallest},
        StepCase{"subnormal sum", kSmallest, kSmallest, 1.0, 2 * kSmallest},
        StepCase{"product of tiny values", 0.0, 1e-200, 1e-200, 0.0},
        StepCase{"largest kept", kLargest, 1.0, std::ldexp(1.0, 969), kLargest},
        StepCase{"half an ulp past the largest", kLargest, 1.0, std::ldexp(1.0, 970), kInfinity},
        StepCase{"sum beyond the range", kLargest, kLargest, 1.0, kInfinity},
        StepCase{"product beyond the range", 0.0, 1e200, 1e200, kInfinity},
        StepCase{"product beyond the range onto a sum", 1.0, 1e300, 1e10, kInfinity}));

// The software path against the machine's own extended arithmetic, over operands of every
// magnitude a relevance sum meets, including subnormal ones and sums near the top of the range.
TEST(AccumulateProductSoftwareTest, AgreesWithLongDoubleBitForBit) {
  // Without this skip the software routine would be compared with itself.
  if constexpr (std::numeric_limits<long double>::digits != 64) {
    GTEST_SKIP() << "long double has no 64-bit significand here";
  }
  // The fixed seed repeats the same operands on every run, so a mismatch can be reproduced.
  std::mt19937_64 random(20240611);
  auto operand = [&](int lowExponent, int highExponent) {
    uint64_t fraction = random() & ((uint64_t{1} << 52) - 1);
    // Clears the lowest 0 to 51 fraction bits in about a quarter of the draws.
    if (random() % 4 == 0) fraction &= ~((uint64_t{1} << (random() % 52)) - 1);  // short significands make ties
    const int exponent = lowExponent + static_cast<int>(random() % static_cast<uint64_t>(highExponent - lowExponent + 1));
    return std::ldexp(1.0 + std::ldexp(static_cast<double>(fraction), -52), exponent);
  };
  for (int k = 0; k < 300000; ++k) {
    double sum = 0, a = 0, b = 0;
    switch (k % 5) {
      case 0: sum = operand(-5, 5), a = operand(-3, 3), b = operand(-3, 3); break;
      case 1: sum = operand(-90, 90), a = operand(-45, 45), b = operand(-45, 45); break;
      // The sum is 0 to 999 steps of the smallest subnormal; products run from 2^-1120, which
      // rounds to zero alone, to just under 2^-998, a normal double.
      case 2: sum = std::ldexp(static_cast<double>(random() % 1000), -1074), a = operand(-560, -500), b = operand(-560, -500); break;
      // Products reach from 2^990 to nearly 2^1034, so some results stay finite and others become
      // infinity.
      case 3: sum = operand(1000, 1023), a = operand(500, 520), b = operand(490, 512); break;
      default: sum = static_cast<double>(random() % 100000), a = static_cast<double>(random() % 100000) / 1000,
               b = static_cast<double>(random() % 100000) / 1000; break;
    }
    const double machine = AccumulateProduct(sum, a, b);
    const double software = AccumulateProductSoftware(sum, a, b);
    // Comparing bits also tells 0 from -0, which == on doubles would not.
    ASSERT_EQ(std::bit_cast<uint64_t>(machine), std::bit_cast<uint64_t>(software))
        << std::hexfloat << sum << " + " << a << " x " << b;
  }
}

}  // namespace
}  // namespace rlx::arithmetic
