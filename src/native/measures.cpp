#include "native/measures.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "arithmetic/extended_float.h"
#include "threads/pool.h"
#include "threads/thread_cap.h"

namespace rlx::native {
namespace {

// Entries of one output are summed a block of inputs at a time, the next layer's rows outer:
// each entry still adds its terms in index order, and the weights are read row after row.
constexpr size_t kBlockColumns = 2048;
// Below this many products one thread is quicker than starting others.
constexpr size_t kProductsPerThread = 1 << 18;

size_t ThreadsFor(Parallelism parallelism, size_t products, size_t tasks) {
  const size_t most = parallelism.threads != 0 ? parallelism.threads : threads::ThreadCap();
  return std::max<size_t>(std::min({most, tasks, products / kProductsPerThread}), 1);
}

struct Magnitude {
  double operator()(double w) const { return std::fabs(w); }
  static double Accumulate(double sum, double a, double b) { return arithmetic::AccumulateProduct(sum, a, b); }
};
struct Signed {
  double operator()(double w) const { return w; }
  static double Accumulate(double sum, double a, double b) { return arithmetic::AccumulateSignedProduct(sum, a, b); }
};

// left (outputs, m) x weights (m, n), each term as the program orders it: the weight first.
template <typename Terms>
MeasureTable Multiply(const MeasureTable& left, const WeightMatrix& weights, Parallelism parallelism) {
  const Terms term;
  MeasureTable product{left.rows, weights.columns, std::vector<double>(left.rows * weights.columns, 0.0)};
  const size_t blocks = (weights.columns + kBlockColumns - 1) / kBlockColumns;
  std::atomic<bool> overflow{false};
  const size_t width = ThreadsFor(parallelism, left.rows * left.columns * weights.columns, left.rows * blocks);
  threads::Pool::Shared().Run(left.rows * blocks, [&](size_t task) {
    const size_t o = task / blocks, first = task % blocks * kBlockColumns;
    const size_t last = std::min(weights.columns, first + kBlockColumns);
    double* sums = &product.values[o * product.columns];
    for (size_t m = 0; m < left.columns; ++m) {
      const double b = left(o, m);
      const double* row = &weights.values[m * weights.columns];
      for (size_t j = first; j < last; ++j) sums[j] = Terms::Accumulate(sums[j], term(row[j]), b);
    }
    for (size_t j = first; j < last; ++j) {
      if (!std::isfinite(sums[j])) overflow = true;
    }
  }, static_cast<unsigned>(width));
  if (overflow) throw MeasureFailure("Overflow");
  return product;
}

// The readers build only consistent networks; one that is not is a fault of the caller's.
void CheckShapes(const Network& network) {
  bool consistent = network.layers.size() + 1 == network.sizes.size() && network.sizes.size() >= 3;
  for (size_t k = 0; consistent && k < network.layers.size(); ++k) {
    const WeightMatrix& layer = network.layers[k];
    consistent = layer.rows == network.sizes[k + 1] && layer.columns == network.sizes[k] &&
                 layer.values.size() == layer.rows * layer.columns;
  }
  if (!consistent) throw std::invalid_argument("the network's layers do not match its sizes");
}

template <typename Terms>
MeasureTable ChainProduct(const Network& network, Parallelism parallelism) {
  CheckShapes(network);
  const Terms term;
  MeasureTable product = network.layers.back();
  for (double& value : product.values) value = term(value);
  for (size_t k = network.layers.size() - 1; k-- > 0;) {
    product = Multiply<Terms>(product, network.layers[k], parallelism);
  }
  return product;
}

}  // namespace

MeasureTable UnroundedRelevance(const Network& network, Parallelism parallelism) {
  return ChainProduct<Magnitude>(network, parallelism);
}

MeasureTable RoundedDown(MeasureTable relevance) {
  for (double& value : relevance.values) value = std::floor(value);
  return relevance;
}

MeasureTable SignedMeasure(const Network& network, Parallelism parallelism) {
  return ChainProduct<Signed>(network, parallelism);
}

MeasureTable Shares(const MeasureTable& relevance) {
  MeasureTable shares{relevance.rows, relevance.columns, std::vector<double>(relevance.values.size(), 0.0)};
  for (size_t o = 0; o < relevance.rows; ++o) {
    double total = 0.0;
    for (size_t i = 0; i < relevance.columns; ++i) total += relevance(o, i);
    if (total == 0.0) continue;
    for (size_t i = 0; i < relevance.columns; ++i) shares(o, i) = 100.0 * relevance(o, i) / total;
  }
  return shares;
}

MeasureTable Garson(const Network& network) {
  CheckShapes(network);
  if (network.layers.size() != 2) {
    throw MeasureFailure("Garson's index is defined for one hidden layer only; this network has " +
                         std::to_string(network.layers.size() - 1) + " hidden layers");
  }
  const WeightMatrix& toHidden = network.layers[0];
  const WeightMatrix& toOutputs = network.layers[1];
  const size_t inputs = toHidden.columns, hidden = toHidden.rows;
  MeasureTable garson{toOutputs.rows, inputs, std::vector<double>(toOutputs.rows * inputs, 0.0)};
  std::vector<double> p(inputs), s(inputs);
  for (size_t o = 0; o < toOutputs.rows; ++o) {
    std::fill(s.begin(), s.end(), 0.0);
    for (size_t h = 0; h < hidden; ++h) {
      double unitTotal = 0.0;
      for (size_t i = 0; i < inputs; ++i) {
        p[i] = std::fabs(toHidden(h, i)) * std::fabs(toOutputs(o, h));
        unitTotal += p[i];
      }
      if (unitTotal == 0.0) continue;
      for (size_t i = 0; i < inputs; ++i) s[i] += p[i] / unitTotal;
    }
    double total = 0.0;
    for (size_t i = 0; i < inputs; ++i) total += s[i];
    if (total == 0.0) continue;
    for (size_t i = 0; i < inputs; ++i) garson(o, i) = 100.0 * s[i] / total;
  }
  return garson;
}

}  // namespace rlx::native
