#include "program/parse_number.h"

#include <gtest/gtest.h>

#include <string>

#include "program_test_support/program_over_files.h"

namespace rlx::program {
namespace {

class ProgramOverflowTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ProgramOverflowTest, EndsWithTheOverflowFailure) {
  EXPECT_EQ(FailureOf([] { ParseNumber(GetParam()); }), 6);
}

INSTANTIATE_TEST_SUITE_P(BeyondTheRange, ProgramOverflowTest,
                         ::testing::Values("1.8e308", "-1.8e308", "1e99999999999999999999", "&H100000000",
                                           "&O40000000000"));

TEST(ProgramNumberTest, ReadsAsTheNumberReader) {
  EXPECT_EQ(ParseNumber(" - 1.5 "), -1.5);
  EXPECT_EQ(ParseNumber("&HFFFF"), -1.0);
}

}  // namespace
}  // namespace rlx::program
