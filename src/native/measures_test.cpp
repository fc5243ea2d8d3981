#include "native/measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include "program/reader_test_support.h"
#include "program/relevance.h"
#include "program/signed_sum.h"
#include "channels/failures.h"

namespace rlx::native {
namespace {

WeightMatrix Matrix(size_t rows, size_t columns, std::vector<double> values) { return {rows, columns, std::move(values)}; }

// Weights as a weight file writes them: four decimals, of either sign, now and then 0.
Network RandomNetwork(std::vector<size_t> sizes, unsigned seed, int largest = 99999) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> tenThousandths(-largest, largest);
  Network network;
  network.sizes = sizes;
  for (size_t k = 0; k + 1 < sizes.size(); ++k) {
    WeightMatrix& layer = network.layers.emplace_back(Matrix(sizes[k + 1], sizes[k], {}));
    for (size_t n = 0; n < sizes[k] * sizes[k + 1]; ++n) {
      const int drawn = tenThousandths(random);
      layer.values.push_back(drawn % 17 == 0 ? 0.0 : drawn / 10000.0);
    }
  }
  return network;
}

// The program's own routines over the same weights.
struct ProgramMeasures {
  std::optional<int> failure;
  std::vector<double> relevance, signedSum;  // output after output
};

ProgramMeasures OfTheProgram(const Network& network) {
  program::ProgramOverFiles over;
  program::WeightArrays& n = over.program.network;
  n.nInputs = static_cast<int16_t>(network.sizes[0]);
  n.nHidden = static_cast<int16_t>(network.sizes[1]);
  n.nOutputs = static_cast<int16_t>(network.sizes[2]);
  program::CreateEvaluationArrays(over.program);
  for (int h = 1; h <= n.nHidden; ++h) {
    for (int i = 1; i <= n.nInputs; ++i) n.weightsIH(h, i) = network.layers[0](h - 1, i - 1);
  }
  for (int o = 1; o <= n.nOutputs; ++o) {
    for (int h = 1; h <= n.nHidden; ++h) n.weightsHO(o, h) = network.layers[1](o - 1, h - 1);
  }
  ProgramMeasures measures;
  measures.failure = program::FailureOf([&] { program::ComputeRelevance(over.program); });
  if (measures.failure) return measures;
  const program::NumericArray signedSum = program::ComputeSignedSum(n);
  for (int o = 1; o <= n.nOutputs; ++o) {
    for (int i = 1; i <= n.nInputs; ++i) {
      measures.relevance.push_back(n.relevance(o, i));
      measures.signedSum.push_back(signedSum(o, i));
    }
  }
  return measures;
}

TEST(MeasuresTest, OneHiddenLayerGivesTheProgramsValuesBitForBit) {
  struct Shape {
    size_t inputs, hidden, outputs;
  } shapes[] = {{1, 1, 1}, {1, 7, 9}, {13, 1, 3}, {4, 3, 2}, {64, 32, 10}, {818, 9, 9}, {30, 60, 40}};
  unsigned seed = 1;
  for (const Shape& shape : shapes) {
    for (int draw = 0; draw < 5; ++draw, ++seed) {
      const Network network = RandomNetwork({shape.inputs, shape.hidden, shape.outputs}, seed);
      const ProgramMeasures expected = OfTheProgram(network);
      ASSERT_EQ(expected.failure, std::nullopt);
      EXPECT_EQ(UnroundedRelevance(network).values, expected.relevance) << shape.inputs << "-" << shape.hidden;
      EXPECT_EQ(SignedMeasure(network).values, expected.signedSum) << shape.inputs << "-" << shape.hidden;
    }
  }
}

// 0.1 x 0.2 + 0.7 x 1.4 is 1 exactly, but its binary sum lands just below 1: rounded down it is
// 0, as the program shows it.
TEST(MeasuresTest, AWholeNumberMadeOfDecimalWeightsCanComeOutOneLower) {
  const Network network{{1, 2, 1}, {Matrix(2, 1, {0.1, 0.7}), Matrix(1, 2, {0.2, 1.4})}, {}, {}, {}, {}};
  const MeasureTable relevance = UnroundedRelevance(network);
  EXPECT_EQ(relevance.values, OfTheProgram(network).relevance);
  EXPECT_LT(relevance(0, 0), 1.0);
  EXPECT_EQ(RoundedDown(relevance).values, (std::vector<double>{0}));
}

TEST(MeasuresTest, ASumBeyondTheRangeOfADoubleIsAnOverflowLikeTheProgramsOwn) {
  const Network network{{2, 2, 1}, {Matrix(2, 2, {1e200, 1, 1e200, 1}), Matrix(1, 2, {1e200, 1e200})}, {}, {}, {}, {}};
  EXPECT_EQ(OfTheProgram(network).failure, channels::failure::kOverflow);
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
