#pragma once
#include <vector>

#include "native/network.h"
#include "numpy/npy_array.h"

namespace rlx::numpy {

// The network the arrays describe, in their order: each 2-D array the next layer's weights, the
// 1-D ones (biases) passed over. Each matrix must take as many inputs as the one before it gives,
// and there must be two at least (a hidden layer). Throws rlx::native::ReadFailure.
native::Network ChainLayers(std::vector<NpyArray> arrays);

}  // namespace rlx::numpy
