// The measures from data as a batch runs them: the network's activations and targets, the data
// read once, the values against the independent computations of the fixtures, and the
// agreement.
#include "batch/data_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "native/network.h"
#include "host_test_support/data_measures_fixture.h"

namespace rlx::batch {
namespace {

namespace fs = std::filesystem;
using native_outputs::Measure;
using ::testing::HasSubstr;

const std::vector<double>& Array(const std::string& name) { return fakes::DataMeasuresArray(name); }

// Network "a" of the fixtures: 5-6-5-3, tanh/tanh/softmax, with biases.
native::Network FixtureNetwork(bool withActivations) {
  native::Network network;
  network.sizes = {5, 6, 5, 3};
  for (size_t k = 0; k < 3; ++k) {
    network.layers.push_back({network.sizes[k + 1], network.sizes[k], Array("a.w" + std::to_string(k))});
    network.biases.push_back(Array("a.b" + std::to_string(k)));
  }
  if (withActivations) {
    network.activations = {{native::Activation::kTanh}, {native::Activation::kTanh}, {native::Activation::kSoftmax}};
  }
  return network;
}

class DataRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("rlx_data_run_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The fixture's rows, with the targets in a last column.
    std::ofstream csv(dir / "a.csv", std::ios::binary);
    csv << "x1,x2,x3,x4,x5,class\n";
    const std::vector<double>& x = Array("a.x");
    const std::vector<double>& targets = Array("a.targets");
    char text[40];
    for (size_t row = 0; row < targets.size(); ++row) {
      for (size_t i = 0; i < 5; ++i) {
        std::snprintf(text, sizeof text, "%.17g,", x[row * 5 + i]);
        csv << text;
      }
      csv << targets[row] << "\n";
    }
  }
  void TearDown() override { fs::remove_all(dir); }

  native_outputs::Options OptionsFor(std::vector<Measure> measures) {
    native_outputs::Options options;
    options.format = native_outputs::Format::Json;
    options.measure = measures.front();
    options.measureGiven = true;
    options.measures = std::move(measures);
    options.data.file = (dir / "a.csv").string();
    options.data.targets = {"class"};
    return options;
  }

  // Network "a" measured over its data with these options.
  static native_outputs::MeasuredNetwork OnFixture(const native_outputs::Options& options) {
    RunData data(options.data);
    native_outputs::MeasuredNetwork network;
    network.inputs = 5;
    network.outputs = 3;
    std::vector<std::string> warnings;
    MeasureOnData(FixtureNetwork(true), options, data, network, warnings);
    return network;
  }

  fs::path dir;
};

void ExpectClose(const std::vector<std::vector<double>>& found, const std::vector<double>& expected, const char* what) {
  ASSERT_EQ(found.size() * (found.empty() ? 0 : found.front().size()), expected.size()) << what;
  for (size_t o = 0; o < found.size(); ++o) {
    for (size_t i = 0; i < found[o].size(); ++i) {
      const double want = expected[o * found[o].size() + i];
      EXPECT_NEAR(found[o][i], want, 1e-12 * std::max(1.0, std::fabs(want))) << what << " [" << o << "][" << i << "]";
    }
  }
}

TEST_F(DataRunTest, EachMeasureGivesWhatTheFixtureComputedApart) {
  native_outputs::Options options =
      OptionsFor({Measure::Gradient, Measure::Sensitivity, Measure::IntegratedGradients, Measure::Permutation});
  options.data.igSteps = 10;
  options.data.repeats = 3;
  options.data.seed = 12345;
  const native_outputs::MeasuredNetwork network = OnFixture(options);
  ExpectClose(network.gradient, Array("a.gradient"), "gradient");
  ExpectClose(network.sensitivity, Array("a.sensitivity"), "sensitivity");
  ASSERT_TRUE(network.integratedGradients);
  ExpectClose(network.integratedGradients->meanAbs, Array("a.ig.zeros.meanAbs"), "meanAbs");
  ExpectClose(network.integratedGradients->mean, Array("a.ig.zeros.mean"), "mean");
  ASSERT_TRUE(network.permutation);
  EXPECT_EQ(network.permutation->score, "accuracy");
  EXPECT_NEAR(network.permutation->baseline, Array("a.permutation.baseline")[0], 1e-12);
  const std::vector<double>& importances = Array("a.permutation.importances");  // [repeat][input]
  for (size_t i = 0; i < 5; ++i) {
    const double mean = (importances[i] + importances[5 + i] + importances[10 + i]) / 3;
    EXPECT_NEAR(network.permutation->mean[i], mean, 1e-12) << i;
  }
  EXPECT_EQ(network.permutation->mean[4], 0.0);  // input 5 has no outgoing weight
}

TEST_F(DataRunTest, TheProfileGivesThePointsOfTheFixture) {
  native_outputs::Options options = OptionsFor({Measure::Profile});
  options.data.targets.clear();
  options.data.profilePoints = 7;
  const native_outputs::MeasuredNetwork network = OnFixture(options);
  ASSERT_TRUE(network.profile);
  ExpectClose(network.profile->x, Array("a.profile.x"), "x");
  const std::vector<double>& value = Array("a.profile.value");
  ASSERT_EQ(network.profile->value.size(), value.size());
  for (size_t k = 0; k < value.size(); ++k) EXPECT_NEAR(network.profile->value[k], value[k], 1e-12) << k;
}

// The failures of one file: what the network holds or is given does not fit the measures.
TEST_F(DataRunTest, ActivationsAndTargetsThatDoNotFitFailTheFile) {
  struct Case {
    const char* what;
    bool fileHasActivations;
    std::vector<std::string> given;
    bool r2;
    const char* message;
    bool shortBias = false;  // the first layer's bias one short
  };
  const std::vector<Case> cases = {
      {"none anywhere", false, {}, false, "the network holds no activations: give one per layer"},
      {"given for a file with its own", true, {"tanh", "tanh", "softmax"}, false, "--activations is given, but the network holds its own"},
      {"too few", false, {"tanh", "softmax"}, false, "--activations gives 2, the network has 3 layers after the inputs"},
      {"too many", false, {"tanh", "tanh", "tanh", "softmax"}, false, "--activations gives 4, the network has 3 layers"},
      {"r2 of three outputs from one column", true, {}, true, "the score needs 3 target columns, --target gives 1"},
      {"a bias of another length", true, {}, false, "layer 1 has a bias of another length", true},
  };
  for (const Case& c : cases) {
    native_outputs::Options options = OptionsFor({Measure::Permutation});
    options.data.activations = c.given;
    if (c.r2) options.data.score = native_outputs::Score::R2;
    RunData data(options.data);
    native_outputs::MeasuredNetwork network;
    std::vector<std::string> warnings;
    try {
      native::Network read = FixtureNetwork(c.fileHasActivations);
      if (c.shortBias) read.biases[0].pop_back();
      MeasureOnData(read, options, data, network, warnings);
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const native::ReadFailure& failure) {
      EXPECT_THAT(failure.what(), HasSubstr(c.message)) << c.what;
    }
  }
}

TEST_F(DataRunTest, ANetworkWithoutBiasesIsMeasuredWithAWarning) {
  native_outputs::Options options = OptionsFor({Measure::Sensitivity});
  options.data.activations = {"tanh", "tanh", "softmax"};
  native::Network network = FixtureNetwork(false);
  network.biases.clear();
  RunData data(options.data);
  native_outputs::MeasuredNetwork measured;
  std::vector<std::string> warnings;
  MeasureOnData(network, options, data, measured, warnings);
  EXPECT_THAT(warnings, ::testing::Contains(HasSubstr("holds no biases")));
  EXPECT_EQ(measured.sensitivity.size(), 3u);
}

// A whole run through the batch: bad data is told once, under the data's name, and ends the run.
TEST_F(DataRunTest, BadDataFailsOnceBeforeAnyOutput) {
  {
    std::ofstream(dir / "bad.csv") << "a,b\n1,NaN\n";
    std::ofstream net(dir / "net.txt", std::ios::binary);
    net << "made by the test      for rlx\r\nweights matrix 3 2 2 1 \r\n 0.5 1\r\n 1 0.5\r\n\r\n 1 1\r\n";
  }
  native_outputs::Options options = OptionsFor({Measure::Gradient});
  options.format = native_outputs::Format::Csv;
  options.data.file = (dir / "bad.csv").string();
  options.data.targets.clear();
  options.data.activations = {"tanh", "identity"};
  options.files = {(dir / "net.txt").string(), (dir / "net.txt").string()};
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(RunBatch(options, out, err), kSomeFailed);
  auto text = [](std::FILE* f) {
    std::rewind(f);
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
    std::fclose(f);
    return s;
  };
  const std::string shownErr = text(err);
  EXPECT_EQ(text(out), "");
  EXPECT_THAT(shownErr, HasSubstr("bad.csv: "));
  EXPECT_THAT(shownErr, HasSubstr("NaN"));
  EXPECT_EQ(shownErr.find("rlx:"), shownErr.rfind("rlx:")) << shownErr;  // once
}

// Each training measured on the same data; the permutation with the score as its one output.
TEST_F(DataRunTest, TheSummaryTakesOneMeasureFromData) {
  std::ofstream(dir / "net.txt", std::ios::binary)
      << "made by the test      for rlx\r\nweights matrix 3 5 2 3 \r\n 0.5 1 0 0.25 -1\r\n 1 0.5 -0.5 0 2\r\n\r\n"
         " 1 1\r\n -1 0.5\r\n 0.25 -2\r\n";
  for (const Measure measure : {Measure::Sensitivity, Measure::Permutation}) {
    native_outputs::Options options = OptionsFor({measure});
    options.format = native_outputs::Format::Csv;
    options.summary = true;
    options.data.activations = {"tanh", "softmax"};
    options.files = {(dir / "net.txt").string(), (dir / "net.txt").string()};
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(RunBatch(options, out, err), kAllSucceeded);
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
    std::fclose(out);
    std::fclose(err);
    if (measure == Measure::Permutation) {
      EXPECT_THAT(text, HasSubstr(",accuracy,"));
      EXPECT_THAT(text, ::testing::Not(HasSubstr("OUT#2")));
    } else {
      EXPECT_THAT(text, HasSubstr("OUT#3"));
    }
  }
}

// Kendall's W by hand: relevance ranks 3 > 2 > 1, the gradient by magnitude 1st, 3rd, 2nd: rank
// sums 2, 5, 5 about their mean 4, S = 6, W = 12 S / (m² (n³ − n)) = 72 / 96. Share ranks as
// relevance does and is left out.
TEST(AgreementTest, KendallsWOfTheMeasuresNamed) {
  native_outputs::Options options;
  options.measures = {Measure::Relevance, Measure::Share, Measure::Gradient, Measure::Profile};
  native_outputs::MeasuredNetwork network;
  network.inputs = 3;
  network.outputs = 1;
  network.relevance = {{3, 2, 1}};
  network.share = {{50, 33, 17}};
  network.gradient = {{-3, 1, 2}};
  TakeAgreement(options, network);
  ASSERT_TRUE(network.agreement);
  EXPECT_EQ(network.agreement->measures, (std::vector<std::string>{"relevance", "gradient"}));
  EXPECT_EQ(network.agreement->meanRank, (std::vector<std::vector<double>>{{1, 2.5, 2.5}}));
  ASSERT_TRUE(network.agreement->kendallW[0]);
  EXPECT_DOUBLE_EQ(*network.agreement->kendallW[0], 0.75);
}

}  // namespace
}  // namespace rlx::batch
