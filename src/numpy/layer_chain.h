#pragma once
#include <vector>

#include "native/network.h"
#include "numpy/npy_array.h"

namespace rlx::numpy {

// The network the arrays describe, in their order: each 2-D array the next layer's weights. Each
// matrix must take as many inputs as the one before it gives, and there must be two at least (a
// hidden layer). Throws rlx::native::ReadFailure.
//
// The 1-D arrays are the biases: each that of the matrix before it (Keras's get_weights()), or,
// when all the matrices come first and as many 1-D arrays follow, those in layer order
// (scikit-learn's coefs_ then intercepts_); a layer given none has zeros, and an archive without
// 1-D arrays no biases. Biases the measures from data cannot take (one of another length, a
// second after one matrix, one before any) leave the weights as they are and are named in the
// network's `unrunnable`.
native::Network ChainLayers(std::vector<NpyArray> arrays);

}  // namespace rlx::numpy
