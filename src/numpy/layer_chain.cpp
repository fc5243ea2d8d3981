#include "numpy/layer_chain.h"

#include <string>

namespace rlx::numpy {

using native::ReadFailure;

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
  return network;
}

}  // namespace rlx::numpy
