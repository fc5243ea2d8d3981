#include "native/training_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace rlx::native {
namespace {

MeasureTable Table(size_t outputs, size_t inputs, std::vector<double> values) { return {outputs, inputs, std::move(values)}; }

// Output 1 over three trainings: (3 2 1), (4 4 1) with a tie, (2 3 1). Output 2: every value 5.
std::vector<MeasureTable> ThreeTrainings() {
  return {Table(2, 3, {3, 2, 1, 5, 5, 5}), Table(2, 3, {4, 4, 1, 5, 5, 5}), Table(2, 3, {2, 3, 1, 5, 5, 5})};
}

TEST(TrainingSummaryTest, ThreeTrainingsWorkedByHand) {
  const TrainingSummary summary = SummaryOf(ThreeTrainings());
  EXPECT_EQ(summary.networks, 3u);
  EXPECT_EQ(summary.mean.values, (std::vector<double>{3, 3, 1, 5, 5, 5}));
  // Input 1's deviations from 3 are 0, 1, -1: 2 / (3 - 1) = 1.
  EXPECT_EQ(summary.standardDeviation, (std::vector<Figure>{1.0, 1.0, 0.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(summary.minimum.values, (std::vector<double>{2, 2, 1, 5, 5, 5}));
  EXPECT_EQ(summary.maximum.values, (std::vector<double>{4, 4, 1, 5, 5, 5}));
  // Ranks (1 2 3), (1.5 1.5 3), (2 1 3); output 2 ties all three inputs at rank 2 each time.
  EXPECT_EQ(summary.meanRank.values, (std::vector<double>{1.5, 1.5, 3, 2, 2, 2}));
  // Rank sums 4.5, 4.5, 9 about their mean 6: S = 13.5; the tie of two gives T = 2^3 - 2 = 6.
  // W = 12 x 13.5 / (3^2 (3^3 - 3) - 3 x 6) = 162 / 198.
  ASSERT_TRUE(summary.concordance[0].has_value());
  EXPECT_DOUBLE_EQ(*summary.concordance[0], 9.0 / 11.0);
  EXPECT_EQ(summary.concordance[1], std::nullopt);  // every value tied
}

TEST(TrainingSummaryTest, RanksThatAllAgreeHaveAConcordanceOfOne) {
  const TrainingSummary summary = SummaryOf({Table(1, 3, {0.3, 0.2, 0.1}), Table(1, 3, {9, 4, 1})});
  EXPECT_EQ(summary.concordance[0], 1.0);
  EXPECT_EQ(summary.meanRank.values, (std::vector<double>{1, 2, 3}));
}

TEST(TrainingSummaryTest, FiguresThatNeedMoreThanOneNetworkOrInputHaveNoValue) {
  const TrainingSummary one = SummaryOf({Table(1, 2, {1, 2})});
  EXPECT_EQ(one.standardDeviation, (std::vector<Figure>{std::nullopt, std::nullopt}));
  EXPECT_EQ(one.concordance[0], std::nullopt);
  EXPECT_EQ(one.meanRank.values, (std::vector<double>{2, 1}));
  const TrainingSummary oneInput = SummaryOf({Table(1, 1, {1}), Table(1, 1, {3})});
  EXPECT_EQ(oneInput.concordance[0], std::nullopt);
  EXPECT_EQ(oneInput.meanRank.values, (std::vector<double>{1}));
  EXPECT_EQ(oneInput.StandardDeviation(0, 0), std::sqrt(2.0));
}

// Enough trainings to be summarised in several threads, in pieces of cells and by output: every
// figure as one pass over the trainings in their order gives it, ties included.
TEST(TrainingSummaryTest, ManyTrainingsGiveTheFiguresOfOnePassInOrder) {
  const size_t networks = 400, outputs = 3, inputs = 300;
  std::vector<MeasureTable> trainings;
  uint32_t state = 7;
  for (size_t k = 0; k < networks; ++k) {
    std::vector<double> values(outputs * inputs);
    for (double& value : values) {
      state = state * 1664525u + 1013904223u;
      value = static_cast<double>(state >> 24) / 7.0;  // 256 values: many ties
    }
    trainings.push_back(Table(outputs, inputs, std::move(values)));
  }
  const TrainingSummary summary = SummaryOf(trainings);
  const auto n = static_cast<double>(networks);
  for (size_t cell : {size_t{0}, size_t{255}, size_t{256}, outputs * inputs - 1}) {
    // The cell alone, a summary too small to be shared out.
    std::vector<MeasureTable> alone;
    for (const MeasureTable& t : trainings) alone.push_back(Table(1, 1, {t.values[cell]}));
    const TrainingSummary one = SummaryOf(alone);
    EXPECT_EQ(summary.mean.values[cell], one.mean.values[0]) << cell;
    EXPECT_EQ(summary.minimum.values[cell], one.minimum.values[0]) << cell;
    EXPECT_EQ(summary.maximum.values[cell], one.maximum.values[0]) << cell;
    EXPECT_EQ(summary.standardDeviation[cell], one.standardDeviation[0]) << cell;
  }
  for (size_t o = 0; o < outputs; ++o) {
    std::vector<double> rankSums(inputs, 0.0);
    for (const MeasureTable& t : trainings) {
      for (size_t i = 0; i < inputs; ++i) {
        double greater = 0.0, equal = 0.0;
        for (size_t j = 0; j < inputs; ++j) {
          greater += t(o, j) > t(o, i) ? 1.0 : 0.0;
          equal += t(o, j) == t(o, i) ? 1.0 : 0.0;
        }
        rankSums[i] += greater + (equal + 1.0) / 2.0;
      }
    }
    for (size_t i = 0; i < inputs; ++i) EXPECT_EQ(summary.meanRank(o, i), rankSums[i] / n) << o << " " << i;
  }
}

// The mean never leaves [min, max] and equal values give themselves and sd 0, where a sum
// rounded at each step, or even correctly rounded, divided by n would not.
TEST(TrainingSummaryTest, MeansAndDeviationsExactWhereTheValuesAllowIt) {
  const double v = 111.595659, w = 232.17612806301457;  // 1000 v sum to a double below 1000 v
  struct Case {
    const char* what;
    std::vector<double> values;
    double mean;
    Figure sd;
  };
  std::vector<Case> cases = {
      {"one file", {v}, v, std::nullopt},
      {"two values", {1.0, 2.0}, 1.5, std::sqrt(0.5)},
      {"1000 identical files", std::vector<double>(1000, v), v, 0.0},
      {"identical zeros", {0.0, 0.0, 0.0}, 0.0, 0.0},
      {"a sum that rounding alone loses", {1e16, 1.0, -1e16}, 1.0 / 3.0, 1e16},
  };
  // 36 w and the double above it: even their correctly rounded sum over 37 lies below w.
  std::vector<double> nearlyEqual(36, w);
  nearlyEqual.push_back(std::nextafter(w, 1e300));
  cases.push_back({"a correctly rounded sum over n below the minimum", nearlyEqual, w, std::nullopt});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<MeasureTable> trainings;
    for (double value : c.values) trainings.push_back(Table(1, 1, {value}));
    const TrainingSummary summary = SummaryOf(trainings);
    EXPECT_EQ(summary.mean.values[0], c.mean);
    EXPECT_GE(summary.mean.values[0], summary.minimum.values[0]);
    EXPECT_LE(summary.mean.values[0], summary.maximum.values[0]);
    if (c.values.size() == 1 || c.sd) {
      EXPECT_EQ(summary.standardDeviation[0], c.sd);
    }
  }
}

TEST(TrainingSummaryTest, TheFirstDisagreementIsNamed) {
  const TrainingLabels a{"A.mtx", 2, 1, {"Alcohol", "Ash"}, {"Red"}};
  const TrainingLabels plain{"P.mtx", 2, 1, {}, {}};
  struct Case {
    std::vector<TrainingLabels> trainings;
    std::string message;
  } cases[] = {
      {{a, plain, a}, ""},
      {{plain, a}, ""},
      {{a, {"B.mtx", 3, 1, {}, {}}}, "B.mtx has 3 inputs where A.mtx has 2"},
      {{a, {"B.mtx", 2, 2, {}, {}}}, "B.mtx has 2 outputs where A.mtx has 1"},
      {{plain, a, {"B.mtx", 2, 1, {"Alcohol", "Hue"}, {"Red"}}}, "B.mtx names input 2 \"Hue\" where A.mtx names it \"Ash\""},
      {{a, {"B.mtx", 2, 1, {"Alcohol", "Ash"}, {"White"}}}, "B.mtx names output 1 \"White\" where A.mtx names it \"Red\""},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstDisagreement(c.trainings), c.message);
}

}  // namespace
}  // namespace rlx::native
