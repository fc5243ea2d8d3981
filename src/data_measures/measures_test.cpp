#include "data_measures/measures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <random>
#include <sstream>

#include "data_measures/permutation_stream.h"
#include "host_test_support/data_measures_fixture.h"
#include "native/workers.h"

namespace rlx::data_measures {
namespace {

const std::vector<double>& Array(const std::string& name) { return fakes::DataMeasuresArray(name); }

struct Case {
  std::string name;
  std::vector<ActivationFunction> activations;
  Score score, defaultScore;  // as the fixture scores the permutation; as DefaultScore picks
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"a", {{Activation::kTanh}, {Activation::kTanh}, {Activation::kSoftmax}}, Score::kAccuracy, Score::kAccuracy},
      {"b", {{Activation::kRelu}, {Activation::kIdentity}}, Score::kR2, Score::kR2},
      {"c",
       {{Activation::kLeakyRelu, 0.1}, {Activation::kElu, 0.7}, {Activation::kSoftplus}, {Activation::kLogistic}},
       Score::kAccuracy, Score::kR2},  // two logistic outputs: subset accuracy when asked
  };
  return cases;
}

DenseModel ModelOf(const Case& c) {
  DenseModel model;
  for (size_t k = 0; k < c.activations.size(); ++k) {
    const std::vector<double>& bias = Array(c.name + ".b" + std::to_string(k));
    const std::vector<double>& weights = Array(c.name + ".w" + std::to_string(k));
    model.layers.push_back({{bias.size(), weights.size() / bias.size(), weights}, bias, c.activations[k]});
  }
  return model;
}

DataView DataOf(const DenseModel& model, const std::vector<double>& values) {
  return {values.data(), values.size() / model.inputs(), model.inputs()};
}

// Within 1e-12 of the largest magnitude among the expected values.
void ExpectClose(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  double scale = 0.0;
  for (double w : want) scale = std::max(scale, std::abs(w));
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-12 * scale) << what << " [" << k << "]";
}

class MeasuresAgainstFixture : public testing::TestWithParam<Case> {
 protected:
  DenseModel model = ModelOf(GetParam());
  const std::vector<double>& x = Array(GetParam().name + ".x");
  DataView data = DataOf(model, x);
  std::string Key(const std::string& what) const { return GetParam().name + "." + what; }
};

TEST_P(MeasuresAgainstFixture, DerivativesAreAutograds) {
  const DerivativeMeasures found = Derivatives(model, data);
  ExpectClose(found.gradient.values, Array(Key("gradient")), "gradient");
  ExpectClose(found.sensitivity.values, Array(Key("sensitivity")), "sensitivity");
}

TEST_P(MeasuresAgainstFixture, IntegratedGradientsAreTheTrapezoidRuleOfAutograds) {
  for (const std::string baseline : {"zeros", "mean"}) {
    const std::vector<double> start = baseline == "zeros" ? std::vector<double>(model.inputs(), 0.0) : ColumnMeans(data);
    const IntegratedGradients found = IntegratedGradientsOf(model, data, start, 10);
    ExpectClose(found.meanAbs.values, Array(Key("ig." + baseline + ".meanAbs")), baseline + " meanAbs");
    ExpectClose(found.mean.values, Array(Key("ig." + baseline + ".mean")), baseline + " mean");
    ExpectClose(found.completenessGap, Array(Key("ig." + baseline + ".gap")), baseline + " gap");
  }
}

TEST_P(MeasuresAgainstFixture, ProfileIsNumpys) {
  const Profile found = ProfileOf(model, data, 7);
  EXPECT_EQ(found.x, Array(Key("profile.x")));  // bit for bit
  const std::vector<double>& quantiles = Array(Key("profile.quantiles"));
  ASSERT_EQ(found.quantiles.size(), quantiles.size());
  for (size_t k = 0; k < quantiles.size(); ++k) {
    EXPECT_LE(std::abs(found.quantiles[k] - quantiles[k]),
              std::abs(std::nextafter(quantiles[k], INFINITY) - quantiles[k]))
        << k;
  }
  ExpectClose(found.value, Array(Key("profile.value")), "profile");
}

TEST_P(MeasuresAgainstFixture, PermutationIsTheDocumentedGeneratorsExactly) {
  const std::vector<double>& targets = Array(Key("targets"));
  const DataView target{targets.data(), data.rows, targets.size() / data.rows};
  EXPECT_EQ(DefaultScore(model), GetParam().defaultScore);
  const PermutationImportance found = PermutationImportanceOf(model, data, target, GetParam().score, 3, 12345);
  EXPECT_NEAR(found.baseline, Array(Key("permutation.baseline"))[0], 1e-12);
  EXPECT_NEAR(ScoreOf(model, GetParam().score, data, target), found.baseline, 1e-12);
  ExpectClose(found.importances, Array(Key("permutation.importances")), "importances");
}

INSTANTIATE_TEST_SUITE_P(Networks, MeasuresAgainstFixture, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

TEST(Permutation, StreamIsTheDocumentedOne) {
  const std::vector<size_t> order = PermutationOf(12345, 2, 1, 20);
  const std::vector<double>& want = Array("stream.order");
  EXPECT_EQ(std::vector<double>(order.begin(), order.end()), want);
}

TEST(Permutation, AgreesWithScikitLearnWithinItsSamplingError) {
  const DenseModel model = ModelOf(Cases()[0]);
  const DataView data = DataOf(model, Array("a.x"));
  const std::vector<double>& targets = Array("a.targets");
  const PermutationImportance found =
      PermutationImportanceOf(model, data, {targets.data(), data.rows, 1}, Score::kAccuracy, 200, 0);
  const std::vector<double>& mean = Array("a.sklearn.mean");
  const std::vector<double>& sd = Array("a.sklearn.sd");
  for (size_t i = 0; i < mean.size(); ++i) {
    const double error = std::sqrt((sd[i] * sd[i] + found.sd[i] * found.sd[i]) / 200.0);
    EXPECT_LE(std::abs(found.mean[i] - mean[i]), 4.0 * error) << i;
  }
  // Input 4 has no outgoing weight.
  EXPECT_EQ(mean[4], 0.0);
  EXPECT_EQ(found.mean[4], 0.0);
  EXPECT_EQ(found.sd[4], 0.0);
  for (size_t r = 0; r < found.repeats; ++r) EXPECT_EQ(found.importances[r * model.inputs() + 4], 0.0);
}

// A 1-1 network on one row at 0: the gradient is the activation's slope at its kink.
TEST(Derivatives, SlopesAtZeroAreThoseOfPyTorchsBackward) {
  const struct {
    ActivationFunction f;
    double slope;
  } table[] = {
      {{Activation::kIdentity}, 1.0},     {{Activation::kLogistic}, 0.25},  {{Activation::kTanh}, 1.0},
      {{Activation::kRelu}, 0.0},         {{Activation::kLeakyRelu, 0.1}, 0.1}, {{Activation::kElu, 0.7}, 0.7},
      {{Activation::kSoftplus}, 0.5},
  };
  const double zero = 0.0;
  for (const auto& row : table) {
    const DenseModel model{{{{1, 1, {1.0}}, {}, row.f}}};
    EXPECT_EQ(Derivatives(model, {&zero, 1, 1}).gradient.values[0], row.slope) << static_cast<int>(row.f.kind);
  }
}

TEST(Derivatives, SensitivityIsZeroWhereNoInputMoves) {
  const DenseModel model{{{{2, 2, {1.0, 1.0, 0.5, 2.0}}, {}, {Activation::kRelu}}, {{1, 2, {1.0, 1.0}}, {}, {}}}};
  const std::vector<double> rows = {-1.0, -1.0, -3.0, 0.0};  // both hidden units below 0 in both rows
  const DerivativeMeasures found = Derivatives(model, {rows.data(), 2, 2});
  EXPECT_THAT(found.sensitivity.values, testing::ElementsAre(0.0, 0.0));
}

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

TEST(Profile, LinspaceAndQuantilesAtTheirEdges) {
  EXPECT_THAT(Linspace(2.0, 2.0, 3), testing::ElementsAre(2.0, 2.0, 2.0));
  EXPECT_EQ(Linspace(0.1, 0.7, 4).back(), 0.7);
  EXPECT_EQ(Quantile({5.0}, 0.4), 5.0);
  EXPECT_EQ(Quantile({1.0, 2.0, 4.0}, 1.0), 4.0);
  EXPECT_EQ(Quantile({1.0, 2.0, 4.0}, 0.75), 3.0);
}

RunPieces On(native::Workers& workers) {
  return [&workers](size_t pieces, const std::function<void(size_t)>& piece) { workers.Run(pieces, piece); };
}

template <typename T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

TEST(Threads, TheirNumberChangesNoByte) {
  const DenseModel model = ModelOf(Cases()[0]);
  std::mt19937_64 engine(7);
  std::normal_distribution<double> normal;
  std::vector<double> rows(3001 * model.inputs()), targets(3001);
  for (double& value : rows) value = normal(engine);
  for (double& target : targets) target = static_cast<double>(engine() % 3);
  const DataView data = DataOf(model, rows);
  const DataView target{targets.data(), data.rows, 1};
  std::vector<std::vector<double>> first;
  for (unsigned threads : {1u, 2u, 7u}) {
    native::Workers workers(threads);
    const RunPieces run = On(workers);
    const DerivativeMeasures derivatives = Derivatives(model, data, run);
    const IntegratedGradients ig = IntegratedGradientsOf(model, data, ColumnMeans(data, run), 5, run);
    const PermutationImportance permutation = PermutationImportanceOf(model, data, target, Score::kAccuracy, 2, 3, run);
    const std::vector<std::vector<double>> figures = {
        derivatives.gradient.values, derivatives.sensitivity.values, ig.meanAbs.values, ig.mean.values,
        ig.completenessGap, ProfileOf(model, data, 9, run).value, permutation.importances, Outputs(model, data, run)};
    if (first.empty()) {
      first = figures;
      continue;
    }
    for (size_t k = 0; k < figures.size(); ++k) EXPECT_TRUE(SameBytes(figures[k], first[k])) << threads << " " << k;
  }
}

TEST(Errors, ShapesThatDoNotFit) {
  const DenseModel model = ModelOf(Cases()[1]);
  const std::vector<double> rows(12, 1.0);
  EXPECT_THROW(Derivatives(model, {rows.data(), 3, 4}), std::invalid_argument);
  EXPECT_THROW(Derivatives(model, {rows.data(), 0, 3}), std::invalid_argument);
  EXPECT_THROW(IntegratedGradientsOf(model, {rows.data(), 4, 3}, {0.0, 0.0}, 5), std::invalid_argument);
  EXPECT_THROW(IntegratedGradientsOf(model, {rows.data(), 4, 3}, {0.0, 0.0, 0.0}, 0), std::invalid_argument);
  EXPECT_THROW(ProfileOf(model, {rows.data(), 4, 3}, 1), std::invalid_argument);
  EXPECT_THROW(PermutationImportanceOf(model, {rows.data(), 4, 3}, {rows.data(), 4, 1}, Score::kR2, 1, 0),
               std::invalid_argument);
  DenseModel unchained = model;
  unchained.layers[1].weights = {2, 3, std::vector<double>(6, 1.0)};
  EXPECT_THROW(Outputs(unchained, {rows.data(), 4, 3}), std::invalid_argument);
  DenseModel badBias = model;
  badBias.layers[0].bias = {1.0};
  EXPECT_THROW(Outputs(badBias, {rows.data(), 4, 3}), std::invalid_argument);
}

TEST(Errors, ActivationsOnePerLayer) {
  native::Network network;
  network.sizes = {2, 2, 1};
  network.layers = {{2, 2, {1, 2, 3, 4}}, {1, 2, {1, 1}}};
  EXPECT_THROW(FromNetwork(network, {{Activation::kTanh}}), std::invalid_argument);
  const DenseModel model = FromNetwork(network, {{Activation::kTanh}, {Activation::kLogistic}});
  EXPECT_EQ(model.inputs(), 2u);
  EXPECT_EQ(model.outputs(), 1u);
  EXPECT_TRUE(model.layers[0].bias.empty());
  EXPECT_EQ(DefaultScore(model), Score::kAccuracy);
  EXPECT_EQ(TargetColumns(model, Score::kAccuracy), 1u);
  network.biases = {{0.5, -0.5}};
  EXPECT_THROW(FromNetwork(network, {{Activation::kTanh}, {Activation::kLogistic}}), std::invalid_argument);
  network.biases.push_back({2.0});
  const DenseModel biased = FromNetwork(network, {{Activation::kTanh}, {Activation::kLogistic}});
  EXPECT_EQ(biased.layers[0].bias, (std::vector<double>{0.5, -0.5}));
  EXPECT_EQ(biased.layers[1].bias, (std::vector<double>{2.0}));
}

TEST(Errors, OutOfMemoryInAPieceReachesTheCaller) {
  EXPECT_THROW(RunGuarded(RunInTurn, 3,
                                  [](size_t k) {
                                    if (k == 1) throw std::bad_alloc();
                                  }),
               std::bad_alloc);
}

TEST(Scores, RSquaredOfAConstantTargetIsOneOnlyWhenExact) {
  const DenseModel model{{{{1, 1, {0.0}}, {2.0}, {}}}};  // predicts 2 everywhere
  const std::vector<double> rows = {1.0, 5.0}, two = {2.0, 2.0}, three = {3.0, 3.0};
  EXPECT_EQ(ScoreOf(model, Score::kR2, {rows.data(), 2, 1}, {two.data(), 2, 1}), 1.0);
  EXPECT_EQ(ScoreOf(model, Score::kR2, {rows.data(), 2, 1}, {three.data(), 2, 1}), 0.0);
}

}  // namespace
}  // namespace rlx::data_measures
