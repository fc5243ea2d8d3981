#include "native/weight_file_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "program/definition_file.h"
#include "program_test_support/program_over_files.h"
#include "program/relevance.h"
#include "program/weight_file.h"
#include "native/cut_definition_names.h"
#include "native_test_support/plain_relevance.h"

namespace rlx::native {
namespace {

Network NetworkOf(std::vector<size_t> sizes, const std::vector<double>& weights = {}) {
  Network network;
  network.sizes = sizes;
  size_t next = 0;
  for (size_t k = 0; k + 1 < sizes.size(); ++k) {
    WeightMatrix& layer = network.layers.emplace_back(WeightMatrix{sizes[k + 1], sizes[k], {}});
    for (size_t n = 0; n < layer.rows * layer.columns; ++n) {
      layer.values.push_back(next < weights.size() ? weights[next++] : 0.0);
    }
  }
  return network;
}

// The networks of small weights that today's frameworks train.
Network ModernNetwork(size_t inputs, size_t hidden, size_t outputs) {
  std::mt19937_64 random(inputs * 100 + hidden);
  std::normal_distribution<double> weight(0.0, 0.15);
  std::vector<double> weights((inputs + outputs) * hidden);
  for (double& w : weights) w = weight(random);
  Network network = NetworkOf({inputs, hidden, outputs}, weights);
  for (size_t i = 0; i < inputs; ++i) network.inputNames.push_back("feature number " + std::to_string(i + 1));
  for (size_t o = 0; o < outputs; ++o) network.outputNames.push_back("class " + std::to_string(o + 1));
  return network;
}

// The written files as the full-screen program reads them: its weight-matrix reader, its
// relevance computation and its name reader, on an emulated PC over files in memory.
class ReadByTheProgram : public ::testing::Test, public program::ProgramOverFiles {
 protected:
  void Read(const WeightFile& file) {
    if (file.definition) test.files.AddFile("NET.DEF", *file.definition);
    OpenOnChannel1("NET.mtx", file.weights);
    const std::optional<int> failure = program::FailureOf([&] {
      program::ReadLayerSizes(program);
      program::CreateEvaluationArrays(program);
      program::ReadWeightBlocks(program);
      program::ComputeRelevance(program);
      program.channels.CloseAll();
      program.baseName = "NET";
      program::ReadNames(program);
    });
    ASSERT_EQ(failure, std::nullopt);
  }

  program::WeightArrays& read = program.network;
};

// Every weight within half a unit of the column's last decimal, every relevance within the
// change the writer reports, and the names as cut.
void ExpectReadBack(const Network& network, const WeightFile& file, const program::WeightArrays& read) {
  ASSERT_EQ(read.nLayers, 3);
  ASSERT_EQ(read.nInputs, static_cast<int>(network.sizes[0]));
  ASSERT_EQ(read.nHidden, static_cast<int>(network.sizes[1]));
  ASSERT_EQ(read.nOutputs, static_cast<int>(network.sizes[2]));
  const auto expectNear = [](double got, double wanted) {
    EXPECT_NEAR(got, wanted, std::fabs(wanted) >= 1.0 ? 5e-4 : 5e-5);
  };
  for (int h = 1; h <= read.nHidden; ++h) {
    for (int i = 1; i <= read.nInputs; ++i) {
      expectNear(read.weightsIH(h, i), network.layers[0](h - 1, i - 1) * file.scaleFactors[0]);
    }
    for (int o = 1; o <= read.nOutputs; ++o) {
      expectNear(read.weightsHO(o, h), network.layers[1](o - 1, h - 1) * file.scaleFactors[1]);
    }
  }
  const WeightMatrix relevance = PlainRelevance(network);
  for (int o = 1; o <= read.nOutputs; ++o) {
    double largest = 0.0;
    for (int i = 1; i <= read.nInputs; ++i) largest = std::fmax(largest, relevance(o - 1, i - 1));
    for (int i = 1; i <= read.nInputs; ++i) {
      EXPECT_NEAR(read.relevance(o, i) / file.relevanceFactor, relevance(o - 1, i - 1),
                  (file.largestRelevanceChange + 1e-9) * largest);
    }
  }
  ASSERT_EQ(read.haveNames, network.inputNames.empty() ? 0 : -1);
  const DefinitionNames names = NamesForDefinitionFile(network.inputNames, network.outputNames);
  for (size_t i = 0; i < network.inputNames.size(); ++i) {
    EXPECT_EQ(read.inputNames[i + 1], names.inputNames[i] + std::string(8 - names.inputNames[i].size(), ' '));
  }
  for (size_t o = 0; o < network.outputNames.size(); ++o) {
    EXPECT_EQ(read.outputNames[o + 1], names.outputNames[o] + std::string(8 - names.outputNames[o].size(), ' '));
  }
}

TEST_F(ReadByTheProgram, WritesTheWeightFileAndDefinitionFileOfTheFullScreenProgram) {
  Network network =
      NetworkOf({2, 4, 1}, {-7.24, 6.879, 5.223, -4.85, -0.09, -1.0, 3.002, 5.717, -8.042, -9.339, 6.648, -1.331});
  network.inputNames = {"Rainfall", "Sunshine hours"};
  network.outputNames = {"Harvest"};
  const WeightFile file = WriteWeightFile(network, {.scale = false, .source = "tiny.onnx"}, PlainRelevance);
  EXPECT_EQ(file.weights,
            "weight matrix written by rlx      from tiny.onnx\r\n"
            "weights matrix 3 2 4 1 \r\n"
            "  -7.24  6.879\r\n"
            "  5.223  -4.85\r\n"
            "   -.09     -1\r\n"
            "  3.002  5.717\r\n"
            "\r\n"
            " -8.042 -9.339  6.648 -1.331\r\n");
  EXPECT_EQ(file.definition,
            "network definition written by rlx\r\n"
            "layers 3   inputs 2   outputs 1\r\n"
            "RainfallSunshine\r\n"
            "Harvest \r\n"
            "minimum error unknown   epochs unknown\r\n");
  EXPECT_EQ(file.scaleFactors, (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(file.largestRelevanceChange, 0.0);
  EXPECT_TRUE(file.warnings.empty());
  Read(file);
  ExpectReadBack(network, file, read);
}

TEST_F(ReadByTheProgram, AModernNetworkRoundTripsWithinTheReportedRounding) {
  const Network network = ModernNetwork(30, 9, 3);
  const WeightFile file = WriteWeightFile(network, {}, PlainRelevance);
  EXPECT_FALSE(file.definition->empty());
  EXPECT_GT(file.largestRelevanceChange, 0.0);
  EXPECT_LT(file.largestRelevanceChange, 1e-3);
  Read(file);
  ExpectReadBack(network, file, read);
}

TEST_F(ReadByTheProgram, ScalingMakesTheReportOfSmallWeightsMoreThanZeros) {
  const Network network = ModernNetwork(30, 9, 3);
  const auto largestShown = [&](const WeightFile& file) {
    Read(file);
    ExpectReadBack(network, file, read);
    double largest = 0.0;
    for (int o = 1; o <= 3; ++o) {
      for (int i = 1; i <= 30; ++i) largest = std::fmax(largest, std::floor(read.relevance(o, i)));
    }
    return largest;
  };
  EXPECT_EQ(largestShown(WriteWeightFile(network, {}, PlainRelevance)), 0.0);

  const WeightFile scaled = WriteWeightFile(network, {.scale = true, .source = "net.npz"}, PlainRelevance);
  ASSERT_EQ(scaled.scaleFactors.size(), 2u);
  EXPECT_EQ(scaled.relevanceFactor, scaled.scaleFactors[0] * scaled.scaleFactors[1]);
  for (size_t k = 0; k < 2; ++k) {
    double largest = 0.0;
    for (double w : network.layers[k].values) largest = std::fmax(largest, std::fabs(w));
    EXPECT_DOUBLE_EQ(largest * scaled.scaleFactors[k], 9.999);
  }
  EXPECT_THAT(scaled.weights, ::testing::StartsWith("weight matrix written by rlx      from net.npz\r\nscaled      "
                                                    "input to hidden x "));
  EXPECT_THAT(scaled.weights, ::testing::HasSubstr("      relevance and signed x "));
  EXPECT_GT(largestShown(scaled), 50.0);
}

TEST_F(ReadByTheProgram, NamesAreAlteredWhereTheProgramWouldNotShowThem) {
  Network network = NetworkOf({3, 1, 2}, {1, 2, 3, 4, 5});
  network.inputNames = {"mean concavity", "mean concave points", "x"};
  network.outputNames = {"minimum risk", "Caf\xC3\xA9 \xE2\x80\x94 open"};
  const WeightFile file = WriteWeightFile(network, {}, PlainRelevance);
  EXPECT_EQ(file.warnings.size(), 3u);
  Read(file);
  EXPECT_EQ(read.inputNames[1], "mean c~1");
  EXPECT_EQ(read.inputNames[2], "mean c~2");
  EXPECT_EQ(read.outputNames[1], "Minimum ");
  EXPECT_EQ(read.outputNames[2], "Caf\x82 - o");
}

TEST_F(ReadByTheProgram, ANetworkWithoutNamesHasNoDefinitionFile) {
  const WeightFile file = WriteWeightFile(NetworkOf({1, 1, 1}, {0.5, 2}), {}, PlainRelevance);
  EXPECT_EQ(file.definition, std::nullopt);
  Read(file);
  EXPECT_EQ(read.haveNames, 0);
}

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
