#include "native/weight_columns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rlx::native {
namespace {

struct ColumnCase {
  double weight;
  const char* column;
};

void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.weight; }

class WeightColumnTextTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(WeightColumnTextTest, FillsSevenCharactersWithTheClosestForm) {
  EXPECT_EQ(WeightColumnText(GetParam().weight), GetParam().column);
}

INSTANTIATE_TEST_SUITE_P(
    Weights, WeightColumnTextTest,
    ::testing::Values(
        // A plain decimal with as many decimals as fit and no leading zero, the shortest of equals.
        ColumnCase{0.123456, " .12346"}, ColumnCase{-0.123456, " -.1235"}, ColumnCase{0.5, "     .5"},
        ColumnCase{-7.24, "  -7.24"}, ColumnCase{5.223, "  5.223"}, ColumnCase{1.0, "      1"},
        ColumnCase{0.999996, "      1"}, ColumnCase{12.3456789, " 12.346"}, ColumnCase{-12.3456789, " -12.35"},
        ColumnCase{12345.678, "  12346"}, ColumnCase{123456.4, " 123456"}, ColumnCase{-99999.4, " -99999"},
        ColumnCase{0.00123, " .00123"}, ColumnCase{100000.0, " 100000"},
        // A plain decimal before an exponent form that reads back the same ("1E-5").
        ColumnCase{0.00001, " .00001"},
        // The largest of a layer scaled to 9.999, either sign.
        ColumnCase{9.999, "  9.999"}, ColumnCase{-9.999, " -9.999"}, ColumnCase{9.999000000000001, "  9.999"},
        // An exponent form where it reads back closer, the point where it brings the most digits.
        ColumnCase{-4.3e-05, " -43E-6"}, ColumnCase{0.000123, " 123E-6"}, ColumnCase{0.0000123, " 123E-7"},
        ColumnCase{-0.0000123, " -12E-6"}, ColumnCase{1.5e-7, "  15E-8"}, ColumnCase{1.25e-7, " 125E-9"},
        ColumnCase{1.5e-9, " 15E-10"}, ColumnCase{1.2e-5, "  12E-6"},
        ColumnCase{1234567.0, " 1235E3"}, ColumnCase{-1234567.0, " -123E4"}, ColumnCase{-123456.7, " -123E3"},
        ColumnCase{2.6e-300, " 3E-300"}, ColumnCase{1e300, "  1E300"}, ColumnCase{4.9e-324, " 5E-324"},
        ColumnCase{1.4e308, " 14E307"},
        // Not beyond the largest double, which the program fails on.
        ColumnCase{std::numeric_limits<double>::max(), " 17E307"},
        ColumnCase{-std::numeric_limits<double>::max(), " -1E308"},
        // Zero, and what reads back as zero.
        ColumnCase{0.0, "      0"}, ColumnCase{-0.0, "      0"}, ColumnCase{-4.9e-324, "      0"}));

TEST(WeightColumnTextTest, NoColumnForWhatIsNotFinite) {
  for (double weight : {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_EQ(WeightColumnText(weight), std::nullopt) << weight;
  }
}

}  // namespace
}  // namespace rlx::native
