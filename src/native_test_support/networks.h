#pragma once
#include <random>
#include <vector>

#include "native/network.h"

namespace rlx::native {

// A network of the given layer sizes with the given weights, layer after layer and row after row
// (to, from); the weights not given are 0.
inline Network NetworkOf(std::vector<size_t> sizes, const std::vector<double>& weights = {}) {
  Network network;
  network.sizes = sizes;
  size_t next = 0;
  for (size_t k = 0; k + 1 < sizes.size(); ++k) {
    WeightMatrix& layer = network.layers.emplace_back(WeightMatrix{sizes[k + 1], sizes[k], {}});
    for (size_t n = 0; n < layer.rows * layer.columns; ++n) {
      layer.values.push_back(next < weights.size() ? weights[next++] : 0.0);
    }
  }
  return network;
}

// Weights as a weight file writes them: four decimals, of either sign, now and then 0.
inline Network RandomNetwork(std::vector<size_t> sizes, unsigned seed, int largest = 99999) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> tenThousandths(-largest, largest);
  Network network;
  network.sizes = sizes;
  for (size_t k = 0; k + 1 < sizes.size(); ++k) {
    WeightMatrix& layer = network.layers.emplace_back(WeightMatrix{sizes[k + 1], sizes[k], {}});
    for (size_t n = 0; n < sizes[k] * sizes[k + 1]; ++n) {
      const int drawn = tenThousandths(random);
      layer.values.push_back(drawn % 17 == 0 ? 0.0 : drawn / 10000.0);
    }
  }
  return network;
}

}  // namespace rlx::native
