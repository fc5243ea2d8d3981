// The weight files the native writer writes, read back by the full-screen program's own readers
// on the emulated PC.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "native/cut_definition_names.h"
#include "native/weight_file_writer.h"
#include "native_test_support/networks.h"
#include "native_test_support/plain_relevance.h"
#include "program/definition_file.h"
#include "program/relevance.h"
#include "program/weight_file.h"
#include "program_test_support/program_over_files.h"

namespace rlx::native {
namespace {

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

}  // namespace
}  // namespace rlx::native
