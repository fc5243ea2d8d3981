#include "program/report.h"

#include <gtest/gtest.h>

#include <string>

namespace rlx::program {
namespace {

struct ValueCase {
  double relevance;
  const char* field;
};

class ValueFieldTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueFieldTest, FormatsTheWholePart) { EXPECT_EQ(ValueField(GetParam().relevance), GetParam().field); }

INSTANTIATE_TEST_SUITE_P(Boundaries, ValueFieldTest,
                         ::testing::Values(ValueCase{0.0, "   0    "}, ValueCase{0.7, "   0    "},
                                           ValueCase{1.0, "   1    "}, ValueCase{1234.0, "1234    "},
                                           ValueCase{9999.99, "9999    "}, ValueCase{10000.0, "%10000    "},
                                           ValueCase{12345.6, "%12345    "},
                                           ValueCase{99999999.9, "%99999999    "},
                                           ValueCase{100000000.0, "% 100D+06    "},
                                           ValueCase{123456789.0, "% 123D+06    "},
                                           // Rounding to three digits may carry into a new digit.
                                           ValueCase{999600000.0, "% 100D+07    "},
                                           ValueCase{1.5e300, "% 150D+298    "},
                                           // A negative zero keeps the sign the general form gives it.
                                           ValueCase{-0.0, "  -0    "}));

TEST(NumberTextTest, BlankForTheSignAndATrailingBlank) {
  EXPECT_EQ(NumberText(7), " 7 ");
  EXPECT_EQ(NumberText(10), " 10 ");
  EXPECT_EQ(NumberText(818), " 818 ");
}

}  // namespace
}  // namespace rlx::program
