#include "native/weight_file_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "native_test_support/networks.h"
#include "native_test_support/plain_relevance.h"

namespace rlx::native {
namespace {

TEST(WriteWeightFileTest, WarnsWhereTheColumnsChangeARelevanceAndScalingMends) {
  // -1.49e-10 reads back as -1E-10: a third of the only relevance of its output.
  const Network network = NetworkOf({2, 1, 1}, {-1.49e-10, 0.5, 1.0});
  const WeightFile file = WriteWeightFile(network, {}, PlainRelevance);
  EXPECT_NEAR(file.largestRelevanceChange, 0.49e-10 / 0.5, 1e-20);
  EXPECT_TRUE(file.warnings.empty());  // 1e-10 of the output's largest, which is input 2's

  const Network alone = NetworkOf({1, 1, 1}, {-1.49e-10, 1.0});
  const WeightFile rounded = WriteWeightFile(alone, {}, PlainRelevance);
  EXPECT_THAT(rounded.warnings,
              ::testing::ElementsAre("rounding to the weight file's columns changes the relevance of input 1 for "
                                     "output 1 by 32.89 % of that output's largest relevance"));
  EXPECT_TRUE(WriteWeightFile(alone, {.scale = true, .source = {}}, PlainRelevance).warnings.empty());
  EXPECT_EQ(WriteWeightFile(alone, {}, nullptr).largestRelevanceChange, 0.0);
}

TEST(WriteWeightFileTest, WarnsWhereScalingLosesWeightsBeyondADoublesRange) {
  // Each layer spans 10^400: scaled to 9.999, its small weights fall below the smallest double.
  const Network network = NetworkOf({2, 2, 1}, {1e200, 0, 0, 1e-200, 1e-200, 1e200});
  EXPECT_TRUE(WriteWeightFile(network, {}, PlainRelevance).warnings.empty());
  const WeightFile scaled = WriteWeightFile(network, {.scale = true, .source = {}}, PlainRelevance);
  EXPECT_EQ(scaled.largestRelevanceChange, 1.0);
  EXPECT_THAT(scaled.warnings, ::testing::ElementsAre(::testing::EndsWith("by 100.00 % of that output's largest "
                                                                          "relevance")));
}

TEST(WriteWeightFileTest, ThePreambleShowsTheSourceOnlyInPrintableCharacters) {
  const WeightFile file =
      WriteWeightFile(NetworkOf({1, 1, 1}, {1, 1}), {.scale = false, .source = "a\r\nweights \x1A\xC3\xA9"}, {});
  EXPECT_THAT(file.weights, ::testing::StartsWith("weight matrix written by rlx      from a??weights ???\r\n"));
}

struct LimitCase {
  std::vector<size_t> sizes;
  const char* refusal;  // nullptr: written
};

void PrintTo(const LimitCase& c, std::ostream* os) {
  for (size_t size : c.sizes) *os << size << ' ';
}

class FullScreenLimitsTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FullScreenLimitsTest, RefusesWithTheProgramsOwnText) {
  Network network;
  network.sizes = GetParam().sizes;  // a refused network is refused before its weights are looked at
  if (GetParam().refusal == nullptr) {
    network = NetworkOf(GetParam().sizes);
    EXPECT_NO_THROW(WriteWeightFile(network, {}, PlainRelevance));
  } else {
    EXPECT_THAT([&] { WriteWeightFile(network, {}, PlainRelevance); },
                ::testing::ThrowsMessage<BeyondLimits>(GetParam().refusal));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Networks, FullScreenLimitsTest,
    ::testing::Values(
        LimitCase{{2, 3, 3, 1}, "CAN'T HANDLE MORE THAN ONE HIDDEN LAYER"},
        LimitCase{{2, 3, 3, 10}, "CAN'T HANDLE MORE THAN ONE HIDDEN LAYER"},  // the layers are asked first
        LimitCase{{2, 3, 10}, "CAN'T HANDLE MORE THAN 9 OUTPUTS"},
        LimitCase{{2, 3}, "a network without a hidden layer cannot be written"},
        LimitCase{{2, 3, 9}, nullptr},
        LimitCase{{1023, 7, 1}, nullptr},
        LimitCase{{1024, 7, 1},
                  "Subscript out of range: the full-screen program cannot hold the weights from 1024 inputs into 7 "
                  "hidden units ((7 + 1) x (1024 + 1) = 8200 numbers; at most 8192)"},
        LimitCase{{4095, 1, 1}, nullptr},
        LimitCase{{818, 9, 9}, nullptr},
        LimitCase{{1, 819, 9},
                  "Subscript out of range: the full-screen program cannot hold the weights from 819 hidden units "
                  "into 9 outputs ((9 + 1) x (819 + 1) = 8200 numbers; at most 8192)"},
        LimitCase{{819, 1, 9},
                  "Subscript out of range: the full-screen program cannot hold the relevance of 819 inputs for 9 "
                  "outputs ((9 + 1) x (819 + 1) = 8200 numbers; at most 8192)"},
        LimitCase{{100'000, 100'000, 1},
                  "Subscript out of range: the full-screen program cannot hold the weights from 100000 inputs into "
                  "100000 hidden units ((100000 + 1) x (100000 + 1) = 10000200001 numbers; at most 8192)"}));

TEST(WriteWeightFileTest, RefusesWeightsThatAreNotFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), huge = std::numeric_limits<double>::max();
  const std::vector<std::pair<Network, std::string>> cases = {
      {NetworkOf({2, 1, 1}, {1, nan, 1}), "the weight from input 2 into hidden unit 1, nan, is not a finite number"},
      {NetworkOf({1, 2, 1}, {1, 1, 1, -HUGE_VAL}),
       "the weight from hidden unit 2 into output 1, -inf, is not a finite number"},
  };
  for (const auto& [refused, message] : cases) {
    const Network& network = refused;
    EXPECT_THAT([&] { WriteWeightFile(network, {}, PlainRelevance); },
                ::testing::ThrowsMessage<WeightFileRefusal>(message));
  }
  // The largest double is written as the nearest column the program reads without overflow.
  const WeightFile largest = WriteWeightFile(NetworkOf({1, 1, 1}, {huge, 1}), {}, PlainRelevance);
  EXPECT_THAT(largest.weights, ::testing::HasSubstr("\r\n 17E307\r\n"));
  EXPECT_THAT(largest.warnings, ::testing::ElementsAre(::testing::EndsWith("by 5.43 % of that output's largest relevance")));
  Network mismatched = NetworkOf({2, 1, 1});
  mismatched.layers[0].values.pop_back();
  EXPECT_THAT([&] { WriteWeightFile(mismatched, {}, {}); },
              ::testing::ThrowsMessage<WeightFileRefusal>("the network's weights do not match its layer sizes"));
  // Scaled, even a relevance beyond the largest double is judged.
  const WeightFile scaled = WriteWeightFile(NetworkOf({1, 1, 1}, {huge, huge}), {.scale = true, .source = {}},
                                            [](const Network& n) {
                                              const WeightMatrix relevance = PlainRelevance(n);
                                              if (!std::isfinite(relevance.values[0])) throw std::overflow_error("");
                                              return relevance;
                                            });
  EXPECT_EQ(scaled.largestRelevanceChange, 0.0);
  EXPECT_THAT(
      [&] {
        WriteWeightFile(NetworkOf({1, 1, 1}, {5e-324, 1}), {.scale = true, .source = {}}, {});
      },
      ::testing::ThrowsMessage<WeightFileRefusal>(
          "layer 1 cannot be scaled: its largest weight, 5e-324, is too small"));
}

}  // namespace
}  // namespace rlx::native
