#include "data_measures/dense_model.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>

#include "data_measures/passes.h"

namespace rlx::data_measures {

void CheckModel(const DenseModel& model) {
  if (model.layers.empty()) throw std::invalid_argument("a model needs at least one layer");
  for (size_t k = 0; k < model.layers.size(); ++k) {
    const Layer& layer = model.layers[k];
    if (layer.weights.values.size() != layer.weights.rows * layer.weights.columns || layer.weights.rows == 0 ||
        layer.weights.columns == 0) {
      throw std::invalid_argument("layer " + std::to_string(k + 1) + " has no weights of its shape");
    }
    if (k > 0 && layer.weights.columns != model.layers[k - 1].weights.rows) {
      throw std::invalid_argument("layer " + std::to_string(k + 1) + " does not take the units of the layer before");
    }
    if (!layer.bias.empty() && layer.bias.size() != layer.weights.rows) {
      throw std::invalid_argument("layer " + std::to_string(k + 1) + " has a bias of another length");
    }
  }
}

DenseModel FromNetwork(const native::Network& network, const std::vector<ActivationFunction>& activations) {
  if (activations.size() != network.layers.size()) {
    throw std::invalid_argument("the network has " + std::to_string(network.layers.size()) + " layers and " +
                                std::to_string(activations.size()) + " activations");
  }
  if (!network.biases.empty() && network.biases.size() != network.layers.size()) {
    throw std::invalid_argument("the network has " + std::to_string(network.layers.size()) + " layers and " +
                                std::to_string(network.biases.size()) + " vectors of biases");
  }
  DenseModel model;
  for (size_t k = 0; k < network.layers.size(); ++k) {
    model.layers.push_back({network.layers[k], network.biases.empty() ? std::vector<double>() : network.biases[k], activations[k]});
  }
  return model;
}

void RunGuarded(const RunPieces& run, size_t pieces, const std::function<void(size_t)>& piece) {
  std::atomic<bool> outOfMemory{false};
  run(pieces, [&](size_t k) {
    if (outOfMemory.load(std::memory_order_relaxed)) return;
    try {
      piece(k);
    } catch (const std::bad_alloc&) {
      outOfMemory.store(true, std::memory_order_relaxed);
    }
  });
  if (outOfMemory.load()) throw std::bad_alloc();
}

void RunInTurn(size_t pieces, const std::function<void(size_t)>& piece) {
  for (size_t k = 0; k < pieces; ++k) piece(k);
}

std::vector<double> Outputs(const DenseModel& model, DataView data, const RunPieces& run) {
  CheckModel(model);
  const size_t outputs = model.outputs();
  std::vector<double> result(data.rows * outputs);
  RunGuarded(run, passes::BlocksOf(data.rows), [&](size_t block) {
    const size_t first = block * kRowsPerBlock, count = std::min(kRowsPerBlock, data.rows - first);
    passes::Workspace work;
    passes::Forward(model, passes::RowsOf(data, first, count), work, false);
    Eigen::Map<passes::RowMatrix>(result.data() + first * outputs, static_cast<Eigen::Index>(count),
                                  static_cast<Eigen::Index>(outputs)) = work.values.back();
  });
  return result;
}

namespace passes {
namespace {

double Logistic(double z) { return 1.0 / (1.0 + std::exp(-z)); }

// tanh within a few ulps, through exp away from 0, where that is a third quicker than the
// library's tanh (its expm1 is what the permutation spends most of its time in).
double Tanh(double z) {
  const double magnitude = std::abs(z);
  if (!(magnitude >= 0.55)) return std::tanh(z);
  if (magnitude > 22.0) return std::copysign(1.0, z);
  return std::copysign(1.0 - 2.0 / (std::exp(2.0 * magnitude) + 1.0), z);
}

// f(z) and, with slopes, f'(z) unit by unit; at a kink the slope is the one of the side that
// the comparison below puts it on: relu'(0) = 0, leaky relu'(0) = alpha, elu'(0) = alpha.
void Activate(const ActivationFunction& f, const Matrix& sums, Matrix& values, Matrix* slopes) {
  Shape(values, sums.rows(), sums.cols());
  if (slopes != nullptr) Shape(*slopes, sums.rows(), sums.cols());
  const Eigen::Index size = sums.size();
  const double* z = sums.data();
  double* y = values.data();
  double* d = slopes != nullptr ? slopes->data() : nullptr;
  const double alpha = f.alpha;
  switch (f.kind) {
    case Activation::kIdentity:
      values = sums;
      if (d != nullptr) slopes->setOnes();
      return;
    case Activation::kLogistic:
      for (Eigen::Index k = 0; k < size; ++k) y[k] = Logistic(z[k]);
      if (d != nullptr) for (Eigen::Index k = 0; k < size; ++k) d[k] = y[k] * (1.0 - y[k]);
      return;
    case Activation::kTanh:
      for (Eigen::Index k = 0; k < size; ++k) y[k] = Tanh(z[k]);
      if (d != nullptr) for (Eigen::Index k = 0; k < size; ++k) d[k] = 1.0 - y[k] * y[k];
      return;
    case Activation::kRelu:
      for (Eigen::Index k = 0; k < size; ++k) y[k] = z[k] > 0.0 ? z[k] : 0.0;
      if (d != nullptr) for (Eigen::Index k = 0; k < size; ++k) d[k] = z[k] > 0.0 ? 1.0 : 0.0;
      return;
    case Activation::kLeakyRelu:
      for (Eigen::Index k = 0; k < size; ++k) y[k] = z[k] > 0.0 ? z[k] : alpha * z[k];
      if (d != nullptr) for (Eigen::Index k = 0; k < size; ++k) d[k] = z[k] > 0.0 ? 1.0 : alpha;
      return;
    case Activation::kElu:
      for (Eigen::Index k = 0; k < size; ++k) y[k] = z[k] > 0.0 ? z[k] : alpha * std::expm1(z[k]);
      if (d != nullptr) for (Eigen::Index k = 0; k < size; ++k) d[k] = z[k] > 0.0 ? 1.0 : alpha * std::exp(z[k]);
      return;
    case Activation::kSoftplus:
      // log(1 + e^z), written so that e^z cannot overflow.
      for (Eigen::Index k = 0; k < size; ++k) {
        y[k] = z[k] > 0.0 ? z[k] + std::log1p(std::exp(-z[k])) : std::log1p(std::exp(z[k]));
      }
      if (d != nullptr) for (Eigen::Index k = 0; k < size; ++k) d[k] = Logistic(z[k]);
      return;
    case Activation::kSoftmax:
      for (Eigen::Index r = 0; r < sums.rows(); ++r) {
        const double top = sums.row(r).maxCoeff();
        double total = 0.0;
        for (Eigen::Index j = 0; j < sums.cols(); ++j) total += values(r, j) = std::exp(sums(r, j) - top);
        for (Eigen::Index j = 0; j < sums.cols(); ++j) values(r, j) /= total;
      }
      return;
  }
}

// The gradient through f of every output's block of `backward`, f's values and slopes given.
void BackThrough(const ActivationFunction& f, const Matrix& values, const Matrix& slopes, Matrix& backward,
                 Eigen::Index rows) {
  const Eigen::Index blocks = backward.rows() / rows;
  for (Eigen::Index o = 0; o < blocks; ++o) {
    auto part = backward.middleRows(o * rows, rows);
    if (f.kind == Activation::kSoftmax) {
      // (g - <g, y>) y, as the softmax's backward pass takes it.
      for (Eigen::Index r = 0; r < rows; ++r) {
        const double inner = part.row(r).dot(values.row(r));
        for (Eigen::Index j = 0; j < part.cols(); ++j) part(r, j) = (part(r, j) - inner) * values(r, j);
      }
    } else {
      part.array() *= slopes.array();
    }
  }
}

void AddBias(const Layer& layer, Matrix& sums) {
  if (layer.bias.empty()) return;
  const Eigen::Map<const Eigen::RowVectorXd> bias(layer.bias.data(), static_cast<Eigen::Index>(layer.bias.size()));
  sums.rowwise() += bias;
}

void ForwardFrom(const DenseModel& model, size_t firstLayer, Matrix& sums, Workspace& work, bool slopes) {
  for (size_t k = firstLayer; k < model.layers.size(); ++k) {
    if (k > firstLayer) {
      Shape(sums, work.values[k].rows(), static_cast<Eigen::Index>(model.layers[k].weights.rows));
      sums.noalias() = work.values[k] * WeightsOf(model.layers[k]).transpose();
      AddBias(model.layers[k], sums);
    }
    Activate(model.layers[k].activation, sums, work.values[k + 1], slopes ? &work.slopes[k + 1] : nullptr);
  }
}

}  // namespace

void Forward(const DenseModel& model, const Eigen::Ref<const Matrix>& inputs, Workspace& work, bool slopes) {
  work.rows = inputs.rows();
  work.values.resize(model.layers.size() + 1);
  work.slopes.resize(model.layers.size() + 1);
  Shape(work.values[0], inputs.rows(), inputs.cols());
  work.values[0] = inputs;
  Matrix& sums = work.product;
  Shape(sums, inputs.rows(), static_cast<Eigen::Index>(model.layers[0].weights.rows));
  sums.noalias() = work.values[0] * WeightsOf(model.layers[0]).transpose();
  AddBias(model.layers[0], sums);
  ForwardFrom(model, 0, sums, work, slopes);
}

void ForwardFromFirstSums(const DenseModel& model, Matrix& firstSums, Workspace& work) {
  work.rows = firstSums.rows();
  work.values.resize(model.layers.size() + 1);
  work.slopes.resize(model.layers.size() + 1);
  ForwardFrom(model, 0, firstSums, work, false);
}

void Backward(const DenseModel& model, Workspace& work) {
  const size_t last = model.layers.size() - 1;
  const Eigen::Index rows = work.rows;
  const auto outputs = static_cast<Eigen::Index>(model.outputs());
  const ActivationFunction& f = model.layers[last].activation;
  const Matrix& y = work.values[last + 1];
  Matrix& backward = work.backward;
  // The gradient of output o by the last layer's sums, in the rows of output o.
  Shape(backward, outputs * rows, outputs);
  backward.setZero();
  for (Eigen::Index o = 0; o < outputs; ++o) {
    if (f.kind == Activation::kSoftmax) {
      backward.block(o * rows, o, rows, 1).setOnes();
    } else {
      backward.block(o * rows, o, rows, 1) = work.slopes[last + 1].col(o);
    }
  }
  if (f.kind == Activation::kSoftmax) BackThrough(f, y, work.slopes[last + 1], backward, rows);
  for (size_t k = last + 1; k-- > 0;) {
    Shape(work.product, backward.rows(), static_cast<Eigen::Index>(model.layers[k].weights.columns));
    work.product.noalias() = backward * WeightsOf(model.layers[k]);
    backward.swap(work.product);
    if (k > 0) BackThrough(model.layers[k - 1].activation, work.values[k], work.slopes[k], backward, rows);
  }
  work.jacobian.swap(backward);
}

}  // namespace passes
}  // namespace rlx::data_measures
