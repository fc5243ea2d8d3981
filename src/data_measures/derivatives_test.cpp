#include "data_measures/derivatives.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "data_measures_test_support/fixture_networks.h"

namespace rlx::data_measures {
namespace {

using fakes::Array;
using fakes::ExpectClose;
class DerivativesAgainstFixture : public fakes::MeasuresAgainstFixture {};

TEST_P(DerivativesAgainstFixture, DerivativesAreAutograds) {
  const DerivativeMeasures found = Derivatives(model, data);
  ExpectClose(found.gradient.values, Array(Key("gradient")), "gradient");
  ExpectClose(found.sensitivity.values, Array(Key("sensitivity")), "sensitivity");
}

INSTANTIATE_TEST_SUITE_P(Networks, DerivativesAgainstFixture, testing::ValuesIn(fakes::DataMeasuresCases()),
                         fakes::CaseName);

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

TEST(Derivatives, TheNumberOfThreadsChangesNoByte) {
  fakes::ExpectTheSameBytesOnAnyThreads([](const DenseModel& model, DataView data, DataView, const RunPieces& run) {
    const DerivativeMeasures derivatives = Derivatives(model, data, run);
    return std::vector<std::vector<double>>{derivatives.gradient.values, derivatives.sensitivity.values};
  });
}

TEST(Derivatives, DataThatDoNotFit) {
  const DenseModel model = fakes::ModelOf(fakes::DataMeasuresCases()[1]);
  const std::vector<double> rows(12, 1.0);
  EXPECT_THROW(Derivatives(model, {rows.data(), 3, 4}), std::invalid_argument);
  EXPECT_THROW(Derivatives(model, {rows.data(), 0, 3}), std::invalid_argument);
}

}  // namespace
}  // namespace rlx::data_measures
