#include "native/measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "native_test_support/networks.h"

namespace rlx::native {
namespace {

WeightMatrix Matrix(size_t rows, size_t columns, std::vector<double> values) { return {rows, columns, std::move(values)}; }

// 0.1 x 0.2 + 0.7 x 1.4 is 1 exactly, but its binary sum lands just below 1: rounded down it is
// 0, as the program shows it.
TEST(MeasuresTest, AWholeNumberMadeOfDecimalWeightsCanComeOutOneLower) {
  const Network network{{1, 2, 1}, {Matrix(2, 1, {0.1, 0.7}), Matrix(1, 2, {0.2, 1.4})}, {}, {}, {}, {}};
  const MeasureTable relevance = UnroundedRelevance(network);
  EXPECT_LT(relevance(0, 0), 1.0);
  EXPECT_EQ(RoundedDown(relevance).values, (std::vector<double>{0}));
}

TEST(MeasuresTest, ASumBeyondTheRangeOfADoubleIsAnOverflow) {
  const Network network{{2, 2, 1}, {Matrix(2, 2, {1e200, 1, 1e200, 1}), Matrix(1, 2, {1e200, 1e200})}, {}, {}};
  try {
    UnroundedRelevance(network);
    FAIL() << "no overflow";
  } catch (const MeasureFailure& failure) {
    EXPECT_STREQ(failure.what(), "Overflow");
  }
}

// 2 inputs, 3 and 2 hidden units, 2 outputs, worked by hand in whole numbers.
Network TwoThreeTwoTwo() {
  return Network{{2, 3, 2, 2},
                 {Matrix(3, 2, {1, -2, 0, 3, 2, 1}), Matrix(2, 3, {1, 0, -1, 2, 1, 1}), Matrix(2, 2, {1, -1, 0, 2})},
                 {},
                 {},
                 {},
                 {}};
}

TEST(MeasuresTest, TwoHiddenLayersMultiplyTheMatricesThrough) {
  // |W3| x |W2| = (3 1 2 / 4 2 2); times |W1|: output 1: 3(1 2) + 1(0 3) + 2(2 1) = (7 11).
  EXPECT_EQ(UnroundedRelevance(TwoThreeTwoTwo()).values, (std::vector<double>{7, 11, 8, 16}));
  // W3 x W2 = (-1 -1 -2 / 4 2 2); times W1: output 1: -(1 -2) - (0 3) - 2(2 1) = (-5 -3).
  EXPECT_EQ(SignedMeasure(TwoThreeTwoTwo()).values, (std::vector<double>{-5, -3, 8, 0}));
}

// The relevance of input i for output o summed over every path i -> h -> g -> o, in long double.
TEST(MeasuresTest, TwoHiddenLayersAgreeWithThePathSumOfAnIndependentProduct) {
  const Network network = RandomNetwork({2, 3, 2, 2}, 77);
  const MeasureTable relevance = UnroundedRelevance(network);
  const MeasureTable signedMeasure = SignedMeasure(network);
  for (size_t o = 0; o < 2; ++o) {
    for (size_t i = 0; i < 2; ++i) {
      long double magnitude = 0, withSigns = 0;
      for (size_t h = 0; h < 3; ++h) {
        for (size_t g = 0; g < 2; ++g) {
          const long double path = static_cast<long double>(network.layers[0](h, i)) * network.layers[1](g, h) *
                                   network.layers[2](o, g);
          magnitude += std::fabs(path);
          withSigns += path;
        }
      }
      EXPECT_NEAR(relevance(o, i), static_cast<double>(magnitude), 1e-12 * static_cast<double>(magnitude));
      EXPECT_NEAR(signedMeasure(o, i), static_cast<double>(withSigns), 1e-12 * static_cast<double>(magnitude));
    }
  }
}

TEST(MeasuresTest, TheThreadCountChangesNothing) {
  for (const Network& network : {RandomNetwork({784, 256, 128, 10}, 5), RandomNetwork({20000, 50, 4}, 6)}) {
    const MeasureTable one = UnroundedRelevance(network, {1});
    const MeasureTable oneSigned = SignedMeasure(network, {1});
    for (size_t threads : {2u, 3u, 8u, 0u}) {
      EXPECT_EQ(UnroundedRelevance(network, {threads}).values, one.values) << threads;
      EXPECT_EQ(SignedMeasure(network, {threads}).values, oneSigned.values) << threads;
    }
  }
}

TEST(MeasuresTest, SharesAreOfTheOutputsTotalAndZeroWithoutOne) {
  EXPECT_EQ(Shares(Matrix(2, 2, {0, 0, 1, 3})).values, (std::vector<double>{0, 0, 25, 75}));
}

// wIH: unit 1 (1 3), unit 2 (2 2); wHO: output 1 (2 1), output 2 (-1 0).
// Output 1: unit 1 P = (2 6), Q = (1/4 3/4); unit 2 P = (2 2), Q = (1/2 1/2); S = (3/4 5/4) of 2.
// Output 2: unit 1 P = (1 3), Q = (1/4 3/4); unit 2 has no weight to it, Q = 0; S = (1/4 3/4).
// The share keeps the output weights: output 1's relevance (4 8) gives 33.3 and 66.7.
TEST(MeasuresTest, GarsonWorkedByHand) {
  const Network network{{2, 2, 2}, {Matrix(2, 2, {1, 3, 2, 2}), Matrix(2, 2, {2, 1, -1, 0})}, {}, {}, {}, {}};
  EXPECT_EQ(Garson(network).values, (std::vector<double>{37.5, 62.5, 25, 75}));
  EXPECT_NEAR(Shares(UnroundedRelevance(network))(0, 0), 100.0 / 3, 1e-12);
}

TEST(MeasuresTest, GarsonOfAnInputlessUnitOrOutputIsZero) {
  const Network network{{2, 2, 1}, {Matrix(2, 2, {0, 0, 0, 0}), Matrix(1, 2, {1, 1})}, {}, {}, {}, {}};
  EXPECT_EQ(Garson(network).values, (std::vector<double>{0, 0}));
}

TEST(MeasuresTest, GarsonRefusesADeeperNetwork) {
  try {
    Garson(TwoThreeTwoTwo());
    FAIL() << "not refused";
  } catch (const MeasureFailure& failure) {
    EXPECT_STREQ(failure.what(), "Garson's index is defined for one hidden layer only; this network has 2 hidden layers");
  }
}

TEST(MeasuresTest, ANetworkWhoseLayersDoNotMatchItsSizesIsRefused) {
  Network network = TwoThreeTwoTwo();
  network.sizes[1] = 4;
  EXPECT_THROW(UnroundedRelevance(network), std::invalid_argument);
  network = Network{{2, 2}, {Matrix(2, 2, {1, 2, 3, 4})}, {}, {}, {}, {}};
  EXPECT_THROW(Garson(network), std::invalid_argument);
  network.layers[0].values.pop_back();
  EXPECT_THROW(SignedMeasure(network), std::invalid_argument);
}

TEST(MeasuresTest, NetworksBeyondThePcsArraysEvaluate) {
  for (const Network& network : {RandomNetwork({64, 32, 10}, 8), RandomNetwork({784, 16, 9}, 9)}) {
    const MeasureTable relevance = UnroundedRelevance(network);
    ASSERT_EQ(relevance.rows, network.sizes[2]);
    ASSERT_EQ(relevance.columns, network.sizes[0]);
    const size_t last = network.sizes[0] - 1;
    double expected = 0;
    for (size_t h = 0; h < network.sizes[1]; ++h) {
      expected += std::fabs(network.layers[0](h, last)) * std::fabs(network.layers[1](network.sizes[2] - 1, h));
    }
    EXPECT_NEAR(relevance(network.sizes[2] - 1, last), expected, 1e-12 * expected);
    EXPECT_EQ(Garson(network).rows, network.sizes[2]);
  }
}

}  // namespace
}  // namespace rlx::native
