#include "numpy/layer_chain.h"

#include <algorithm>
#include <string>

namespace rlx::numpy {
namespace {

using native::ReadFailure;

// Which 2-D array each 1-D array is the bias of (by index into the matrices), and why the
// measures from data cannot take them when they cannot. Keras's get_weights() puts each bias
// after its matrix; scikit-learn's coefs_ then intercepts_ put all the matrices first.
class BiasPlacement {
 public:
  BiasPlacement(const std::vector<NpyArray>& arrays, const native::Network& network) : network_(network) {
    size_t matrices = 0, vectors = 0, lastMatrix = 0, firstVector = arrays.size();
    for (size_t k = 0; k < arrays.size(); ++k) {
      if (arrays[k].shape.size() == 2) {
        ++matrices;
        lastMatrix = k;
      } else if (arrays[k].shape.size() == 1) {
        ++vectors;
        firstVector = std::min(firstVector, k);
      }
    }
    if (vectors == 0) return;
    biases_.assign(matrices, {});
    const bool allMatricesFirst = firstVector > lastMatrix && vectors == matrices;
    size_t seen = 0, placed = 0;
    std::vector<const NpyArray*> owner(matrices, nullptr), matrix(matrices, nullptr);
    for (size_t k = 0; k < arrays.size() && unrunnable_.empty(); ++k) {
      const NpyArray& array = arrays[k];
      if (array.shape.size() == 2) {
        matrix[seen++] = &array;
      } else if (array.shape.size() != 1) {
        continue;
      } else if (allMatricesFirst) {
        Place(array, placed, *matrix[placed], owner);
        ++placed;
      } else if (seen == 0) {
        unrunnable_ = ArrayLabel(array.name, array.shape) + ", comes before any weight matrix, so it is the bias of no layer";
      } else {
        Place(array, seen - 1, *matrix[seen - 1], owner);
      }
    }
    if (!unrunnable_.empty()) return;
    for (size_t k = 0; k < matrices; ++k) {
      if (biases_[k].empty()) biases_[k].assign(network_.sizes[k + 1], 0.0);
    }
  }

  std::vector<std::vector<double>> Biases() { return unrunnable_.empty() ? std::move(biases_) : std::vector<std::vector<double>>(); }
  const std::string& Unrunnable() const { return unrunnable_; }

 private:
  // The array as the bias of layer k, whose matrix is `matrix`.
  void Place(const NpyArray& array, size_t k, const NpyArray& matrix, std::vector<const NpyArray*>& owner) {
    const std::string label = ArrayLabel(array.name, array.shape);
    const size_t units = network_.sizes[k + 1];
    if (owner[k] != nullptr) {
      unrunnable_ = label + ", is a second 1-D array after " + ArrayLabel(matrix.name, matrix.shape) + ", beside " +
                    ArrayLabel(owner[k]->name, owner[k]->shape) +
                    ": a layer has one bias (a normalization between layers holds several)";
    } else if (array.values.size() != units) {
      unrunnable_ = label + ", is the bias of " + ArrayLabel(matrix.name, matrix.shape) + ", whose layer has " + std::to_string(units) +
                    " units";
    } else if (!array.finite) {
      unrunnable_ = label + ", holds a bias that is infinite or not a number";
    } else {
      owner[k] = &array;
      biases_[k] = array.values;
    }
  }

  const native::Network& network_;
  std::vector<std::vector<double>> biases_;
  std::string unrunnable_;
};

}  // namespace

native::Network ChainLayers(std::vector<NpyArray> arrays) {
  native::Network network;
  const NpyArray* previous = nullptr;
  for (NpyArray& array : arrays) {
    if (array.shape.size() != 2) continue;
    if (previous == nullptr) {
      network.sizes.push_back(array.shape[0]);
    } else if (array.shape[0] != previous->shape[1]) {
      throw ReadFailure(ArrayLabel(array.name, array.shape) + ", takes " + std::to_string(array.shape[0]) +
                        " inputs, but the one before it, " + ArrayLabel(previous->name, previous->shape) +
                        ", gives " + std::to_string(previous->shape[1]) +
                        ": the shapes do not chain (each matrix holds its layer's inputs along its first axis)");
    }
    network.sizes.push_back(array.shape[1]);
    network.layers.push_back(std::move(array.weights));
    previous = &array;
  }
  if (network.layers.empty()) throw ReadFailure("no weight matrix in the archive (no 2-D array)");
  if (network.layers.size() == 1) {
    throw ReadFailure("one weight matrix only, " + ArrayLabel(previous->name, previous->shape) +
                      ": a network needs a hidden layer, so two matrices at least");
  }
  BiasPlacement placement(arrays, network);
  network.unrunnable = placement.Unrunnable();
  network.biases = placement.Biases();
  return network;
}

}  // namespace rlx::numpy
