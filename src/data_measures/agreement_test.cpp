#include "data_measures/agreement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace rlx::data_measures {
namespace {

// Three measures of four inputs, worked by hand. Ranks: (1, 2, 3, 4); (1.5, 1.5, 3, 4) with one
// tie of two, T = 2^3 - 2 = 6; by magnitude (4, 2, 3, 1). Rank sums (6.5, 5.5, 9, 9), their mean
// 7.5, S = 1 + 4 + 2.25 + 2.25 = 9.5; W = 12 S / (m^2 (n^3 - n) - m T) = 114 / (540 - 18).
TEST(Agreement, KendallsWWithTiesWorkedByHand) {
  const std::vector<RankedMeasure> measures = {
      {"one", {2, 4, {4, 3, 2, 1, 4, 3, 2, 1}}, false},
      {"two", {2, 4, {5, 5, 1, 0, 5, 5, 1, 0}}, false},
      {"three", {1, 4, {-1, 3, 2, -4}}, true},  // one row joins every output
  };
  const Agreement found = AgreementOf(measures, 2);
  EXPECT_THAT(found.measures, testing::ElementsAre("one", "two", "three"));
  for (size_t o = 0; o < 2; ++o) {
    ASSERT_TRUE(found.kendallW[o].has_value());
    EXPECT_DOUBLE_EQ(*found.kendallW[o], 114.0 / 522.0);
    EXPECT_DOUBLE_EQ(found.meanRank(o, 0), 6.5 / 3.0);
    EXPECT_DOUBLE_EQ(found.meanRank(o, 1), 5.5 / 3.0);
    EXPECT_DOUBLE_EQ(found.meanRank(o, 2), 3.0);
    EXPECT_DOUBLE_EQ(found.meanRank(o, 3), 3.0);
  }
}

TEST(Agreement, NoneUnderTwoMeasuresOrTwoInputs) {
  EXPECT_FALSE(AgreementOf({{"one", {1, 3, {1, 2, 3}}, false}}, 1).kendallW[0].has_value());
  EXPECT_FALSE(AgreementOf({{"one", {1, 1, {1}}, false}, {"two", {1, 1, {2}}, false}}, 1).kendallW[0].has_value());
  EXPECT_THROW(AgreementOf({{"one", {2, 1, {1, 2}}, false}}, 3), std::invalid_argument);
}

}  // namespace
}  // namespace rlx::data_measures
