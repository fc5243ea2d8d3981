#include "data_measures/permutation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "data_measures_test_support/fixture_networks.h"

namespace rlx::data_measures {
namespace {

using fakes::Array;
using fakes::ExpectClose;
using fakes::ModelOf;
using fakes::DataOf;
class PermutationAgainstFixture : public fakes::MeasuresAgainstFixture {};

TEST_P(PermutationAgainstFixture, PermutationIsTheDocumentedGeneratorsExactly) {
  const std::vector<double>& targets = Array(Key("targets"));
  const DataView target{targets.data(), data.rows, targets.size() / data.rows};
  EXPECT_EQ(DefaultScore(model), GetParam().defaultScore);
  const PermutationImportance found = PermutationImportanceOf(model, data, target, GetParam().score, 3, 12345);
  EXPECT_NEAR(found.baseline, Array(Key("permutation.baseline"))[0], 1e-12);
  EXPECT_NEAR(ScoreOf(model, GetParam().score, data, target), found.baseline, 1e-12);
  ExpectClose(found.importances, Array(Key("permutation.importances")), "importances");
}

INSTANTIATE_TEST_SUITE_P(Networks, PermutationAgainstFixture, testing::ValuesIn(fakes::DataMeasuresCases()),
                         fakes::CaseName);

TEST(Permutation, StreamIsTheDocumentedOne) {
  const std::vector<size_t> order = PermutationOf(12345, 2, 1, 20);
  const std::vector<double>& want = Array("stream.order");
  EXPECT_EQ(std::vector<double>(order.begin(), order.end()), want);
}

TEST(Permutation, AgreesWithScikitLearnWithinItsSamplingError) {
  const DenseModel model = ModelOf(fakes::DataMeasuresCases()[0]);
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

// Enough rows that the tasks run in two groups: each importance is still the baseline less the
// score of the data with that column permuted.
TEST(Permutation, EachImportanceIsTheScoreOfThePermutedData) {
  const DenseModel model{{{{4, 3, {0.5, -1.0, 0.25, 1.5, 0.75, -0.5, -2.0, 1.0, 0.3, 0.2, 0.1, -0.4}},
                           {0.1, -0.2, 0.3, 0.0},
                           {Activation::kTanh}},
                          {{1, 4, {1.0, -0.5, 2.0, 0.7}}, {0.2}, {Activation::kIdentity}}}};
  const size_t rows = 40000, repeats = 20;
  std::mt19937_64 engine(3);
  std::normal_distribution<double> normal;
  std::vector<double> x(rows * 3), y(rows);
  for (double& value : x) value = normal(engine);
  for (double& value : y) value = normal(engine);
  const PermutationImportance found =
      PermutationImportanceOf(model, {x.data(), rows, 3}, {y.data(), rows, 1}, Score::kR2, repeats, 9);
  EXPECT_EQ(found.baseline, ScoreOf(model, Score::kR2, {x.data(), rows, 3}, {y.data(), rows, 1}));
  for (size_t repeat : {size_t{0}, size_t{13}, repeats - 1}) {
    for (size_t input = 0; input < 3; ++input) {
      const std::vector<size_t> order = PermutationOf(9, repeat, input, rows);
      std::vector<double> permuted = x;
      for (size_t r = 0; r < rows; ++r) permuted[r * 3 + input] = x[order[r] * 3 + input];
      const double score = ScoreOf(model, Score::kR2, {permuted.data(), rows, 3}, {y.data(), rows, 1});
      EXPECT_NEAR(found.importances[repeat * 3 + input], found.baseline - score, 1e-12) << repeat << " " << input;
    }
  }
}

TEST(Permutation, TheNumberOfThreadsChangesNoByte) {
  fakes::ExpectTheSameBytesOnAnyThreads(
      [](const DenseModel& model, DataView data, DataView targets, const RunPieces& run) {
        return std::vector<std::vector<double>>{
            PermutationImportanceOf(model, data, targets, Score::kAccuracy, 2, 3, run).importances};
      });
}

TEST(Permutation, TargetsThatDoNotFit) {
  const DenseModel model = ModelOf(fakes::DataMeasuresCases()[1]);
  const std::vector<double> rows(12, 1.0);
  EXPECT_THROW(PermutationImportanceOf(model, {rows.data(), 4, 3}, {rows.data(), 4, 1}, Score::kR2, 1, 0),
               std::invalid_argument);
}

TEST(Scores, RSquaredOfAConstantTargetIsOneOnlyWhenExact) {
  const DenseModel model{{{{1, 1, {0.0}}, {2.0}, {}}}};  // predicts 2 everywhere
  const std::vector<double> rows = {1.0, 5.0}, two = {2.0, 2.0}, three = {3.0, 3.0};
  EXPECT_EQ(ScoreOf(model, Score::kR2, {rows.data(), 2, 1}, {two.data(), 2, 1}), 1.0);
  EXPECT_EQ(ScoreOf(model, Score::kR2, {rows.data(), 2, 1}, {three.data(), 2, 1}), 0.0);
}

}  // namespace
}  // namespace rlx::data_measures
