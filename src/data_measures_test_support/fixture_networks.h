#pragma once
// The networks and data of the fixture (host_test_support/data_measures_fixture.h) as the
// measures take them, their closeness to the fixture's figures, and the check that the number of
// threads changes no byte of a measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "data_measures/dense_model.h"
#include "data_measures/permutation.h"
#include "host_test_support/data_measures_fixture.h"
#include "native/workers.h"

namespace rlx::fakes {

inline const std::vector<double>& Array(const std::string& name) { return DataMeasuresArray(name); }

struct DataMeasuresCase {
  std::string name;
  std::vector<data_measures::ActivationFunction> activations;
  data_measures::Score score, defaultScore;  // as the fixture scores the permutation; as DefaultScore picks
};

inline void PrintTo(const DataMeasuresCase& c, std::ostream* out) { *out << c.name; }

inline const std::vector<DataMeasuresCase>& DataMeasuresCases() {
  using data_measures::Activation;
  using data_measures::Score;
  static const std::vector<DataMeasuresCase> cases = {
      {"a", {{Activation::kTanh}, {Activation::kTanh}, {Activation::kSoftmax}}, Score::kAccuracy, Score::kAccuracy},
      {"b", {{Activation::kRelu}, {Activation::kIdentity}}, Score::kR2, Score::kR2},
      {"c",
       {{Activation::kLeakyRelu, 0.1}, {Activation::kElu, 0.7}, {Activation::kSoftplus}, {Activation::kLogistic}},
       Score::kAccuracy, Score::kR2},  // two logistic outputs: subset accuracy when asked
  };
  return cases;
}

inline data_measures::DenseModel ModelOf(const DataMeasuresCase& c) {
  data_measures::DenseModel model;
  for (size_t k = 0; k < c.activations.size(); ++k) {
    const std::vector<double>& bias = Array(c.name + ".b" + std::to_string(k));
    const std::vector<double>& weights = Array(c.name + ".w" + std::to_string(k));
    model.layers.push_back({{bias.size(), weights.size() / bias.size(), weights}, bias, c.activations[k]});
  }
  return model;
}

inline data_measures::DataView DataOf(const data_measures::DenseModel& model, const std::vector<double>& values) {
  return {values.data(), values.size() / model.inputs(), model.inputs()};
}

// Within 1e-12 of the largest magnitude among the expected values.
inline void ExpectClose(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  double scale = 0.0;
  for (double w : want) scale = std::max(scale, std::abs(w));
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-12 * scale) << what << " [" << k << "]";
}

// A test of each fixture network.
class MeasuresAgainstFixture : public ::testing::TestWithParam<DataMeasuresCase> {
 protected:
  data_measures::DenseModel model = ModelOf(GetParam());
  const std::vector<double>& x = Array(GetParam().name + ".x");
  data_measures::DataView data = DataOf(model, x);
  std::string Key(const std::string& what) const { return GetParam().name + "." + what; }
};

inline std::string CaseName(const ::testing::TestParamInfo<DataMeasuresCase>& param) { return param.param.name; }

// What a measure gives on 3001 rows (not a whole number of blocks) of the first network, with
// three class targets, the pieces run by `run`.
using FiguresOf = std::function<std::vector<std::vector<double>>(
    const data_measures::DenseModel& model, data_measures::DataView data, data_measures::DataView targets,
    const data_measures::RunPieces& run)>;

// The figures on 1, 2 and 7 threads, each the same to the byte as on one.
inline void ExpectTheSameBytesOnAnyThreads(const FiguresOf& figuresOf) {
  const data_measures::DenseModel model = ModelOf(DataMeasuresCases()[0]);
  std::mt19937_64 engine(7);
  std::normal_distribution<double> normal;
  std::vector<double> rows(3001 * model.inputs()), targets(3001);
  for (double& value : rows) value = normal(engine);
  for (double& target : targets) target = static_cast<double>(engine() % 3);
  const data_measures::DataView data = DataOf(model, rows);
  const data_measures::DataView target{targets.data(), data.rows, 1};
  std::vector<std::vector<double>> first;
  for (unsigned threads : {1u, 2u, 7u}) {
    native::Workers workers(threads);
    const data_measures::RunPieces run = [&workers](size_t pieces, const std::function<void(size_t)>& piece) {
      workers.Run(pieces, piece);
    };
    const std::vector<std::vector<double>> figures = figuresOf(model, data, target, run);
    if (first.empty()) {
      first = figures;
      continue;
    }
    ASSERT_EQ(figures.size(), first.size());
    for (size_t k = 0; k < figures.size(); ++k) {
      EXPECT_TRUE(figures[k].size() == first[k].size() &&
                  std::memcmp(figures[k].data(), first[k].data(), figures[k].size() * sizeof(double)) == 0)
          << threads << " " << k;
    }
  }
}

}  // namespace rlx::fakes
