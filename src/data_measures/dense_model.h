#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "native/measures.h"
#include "native/network.h"

namespace rlx::data_measures {

using native::Activation;
using native::ActivationFunction;

// One dense layer: y = f(W x + b).
struct Layer {
  native::WeightMatrix weights;  // units of this layer × units of the layer before
  std::vector<double> bias;       // one per unit, or empty for none
  ActivationFunction activation;
};

// A chain of dense layers, the first fed by the inputs, the last giving the outputs.
struct DenseModel {
  std::vector<Layer> layers;

  size_t inputs() const { return layers.empty() ? 0 : layers.front().weights.columns; }
  size_t outputs() const { return layers.empty() ? 0 : layers.back().weights.rows; }
};

// std::invalid_argument when the layers do not chain (a layer's columns not the units of the
// one before, a bias of another length) or there are none.
void CheckModel(const DenseModel& model);

// The network's weights, with its biases when it holds them (else none), and one activation per
// layer after the inputs; std::invalid_argument for another number of activations.
DenseModel FromNetwork(const native::Network& network, const std::vector<ActivationFunction>& activations);

// Rows × columns doubles, row after row: the data's used columns, or its targets.
struct DataView {
  const double* values = nullptr;
  size_t rows = 0, columns = 0;

  const double* Row(size_t row) const { return values + row * columns; }
};

// Runs piece(k) for every k below pieces, in any order and on any threads, and returns when all
// have returned (a thread pool's Run). Pieces do not throw.
using RunPieces = std::function<void(size_t pieces, const std::function<void(size_t)>& piece)>;

// Runs piece(k) for every k below pieces through run; when a piece runs out of memory, the
// pieces not yet begun are skipped and std::bad_alloc is thrown once all have returned.
void RunGuarded(const RunPieces& run, size_t pieces, const std::function<void(size_t)>& piece);

// Every piece in turn on the calling thread.
void RunInTurn(size_t pieces, const std::function<void(size_t)>& piece);

// Rows are taken in blocks of this many, each block's sums in row order and the blocks' sums in
// block order, so that no figure depends on how many threads share the work.
inline constexpr size_t kRowsPerBlock = 256;

// The outputs of the model for each row, rows × outputs.
std::vector<double> Outputs(const DenseModel& model, DataView data, const RunPieces& run = RunInTurn);

}  // namespace rlx::data_measures
