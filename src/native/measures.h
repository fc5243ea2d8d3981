#pragma once
#include <cstddef>
#include <stdexcept>

#include "native/network.h"

namespace rlx::native {

// The measures of a network, each a table of one row per output and one column per input:
// (output, input), counted from 0. Activation functions and biases play no part in any of them.
using MeasureTable = WeightMatrix;

// A network that a measure cannot be computed for: a sum beyond the range of a double
// ("Overflow", the program's own word for it), or Garson's index asked of a deeper network.
class MeasureFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Each measure takes a network whose layers match its sizes, with at least one hidden layer, as
// the readers return it; std::invalid_argument for any other.

// Threads for the measures: 0 lets the machine decide. The result never depends on it.
struct Parallelism {
  size_t threads = 0;
};

// The relevance through every layer, before it is rounded down: the product of the absolute
// weight matrices, multiplied from the output side (the last two first), each entry summed in
// index order from 0 in the extended arithmetic of AccumulateProduct. For one hidden layer this
// is, bit for bit, the program's relevance(o, i) = sum over h of |w(i,h)| x |w(h,o)|. Throws
// MeasureFailure("Overflow") where a sum is beyond the range of a double.
MeasureTable UnroundedRelevance(const Network& network, Parallelism parallelism = {});

// The whole-number relevance the reports show: each value rounded down.
MeasureTable RoundedDown(MeasureTable relevance);

// The same product with the signs kept (AccumulateSignedProduct): the connection-weight measure.
MeasureTable SignedMeasure(const Network& network, Parallelism parallelism = {});

// 100 x relevance / that output's relevance summed over the inputs in input order, in double;
// 0 for every input of an output whose total is 0.
MeasureTable Shares(const MeasureTable& relevance);

// Garson's relative importance, in per cent, for one hidden layer: P(i,h) = |w(i,h)| x |w(h,o)|,
// Q(i,h) = P(i,h) / sum over inputs of P(., h) (0 where that sum is 0), S(i) = sum over h of
// Q(i,h), garson(o, i) = 100 x S(i) / sum over inputs of S (0 where that sum is 0); in double,
// every sum in index order. Throws MeasureFailure for a network with more than one hidden layer.
MeasureTable Garson(const Network& network);

}  // namespace rlx::native
