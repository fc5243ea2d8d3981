#include "data_measures/dense_model.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "data_measures/permutation.h"
#include "data_measures_test_support/fixture_networks.h"

namespace rlx::data_measures {
namespace {

TEST(Outputs, TheNumberOfThreadsChangesNoByte) {
  fakes::ExpectTheSameBytesOnAnyThreads([](const DenseModel& model, DataView data, DataView, const RunPieces& run) {
    return std::vector<std::vector<double>>{Outputs(model, data, run)};
  });
}

TEST(Errors, ModelsThatDoNotChain) {
  const DenseModel model = fakes::ModelOf(fakes::DataMeasuresCases()[1]);
  const std::vector<double> rows(12, 1.0);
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

}  // namespace
}  // namespace rlx::data_measures
