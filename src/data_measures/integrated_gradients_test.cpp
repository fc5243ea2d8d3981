#include "data_measures/integrated_gradients.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_measures_test_support/fixture_networks.h"

namespace rlx::data_measures {
namespace {

using fakes::Array;
using fakes::ExpectClose;
class IntegratedGradientsAgainstFixture : public fakes::MeasuresAgainstFixture {};

TEST_P(IntegratedGradientsAgainstFixture, IntegratedGradientsAreTheTrapezoidRuleOfAutograds) {
  for (const std::string baseline : {"zeros", "mean"}) {
    const std::vector<double> start = baseline == "zeros" ? std::vector<double>(model.inputs(), 0.0) : ColumnMeans(data);
    const IntegratedGradients found = IntegratedGradientsOf(model, data, start, 10);
    ExpectClose(found.meanAbs.values, Array(Key("ig." + baseline + ".meanAbs")), baseline + " meanAbs");
    ExpectClose(found.mean.values, Array(Key("ig." + baseline + ".mean")), baseline + " mean");
    ExpectClose(found.completenessGap, Array(Key("ig." + baseline + ".gap")), baseline + " gap");
  }
}

INSTANTIATE_TEST_SUITE_P(Networks, IntegratedGradientsAgainstFixture, testing::ValuesIn(fakes::DataMeasuresCases()),
                         fakes::CaseName);

TEST(IntegratedGradients, TheNumberOfThreadsChangesNoByte) {
  fakes::ExpectTheSameBytesOnAnyThreads([](const DenseModel& model, DataView data, DataView, const RunPieces& run) {
    const IntegratedGradients ig = IntegratedGradientsOf(model, data, ColumnMeans(data, run), 5, run);
    return std::vector<std::vector<double>>{ig.meanAbs.values, ig.mean.values, ig.completenessGap};
  });
}

TEST(IntegratedGradients, ShapesThatDoNotFit) {
  const DenseModel model = fakes::ModelOf(fakes::DataMeasuresCases()[1]);
  const std::vector<double> rows(12, 1.0);
  EXPECT_THROW(IntegratedGradientsOf(model, {rows.data(), 4, 3}, {0.0, 0.0}, 5), std::invalid_argument);
  EXPECT_THROW(IntegratedGradientsOf(model, {rows.data(), 4, 3}, {0.0, 0.0, 0.0}, 0), std::invalid_argument);
}

}  // namespace
}  // namespace rlx::data_measures
