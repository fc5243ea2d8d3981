#pragma once
#include "program/weight_arrays.h"
#include "program/numeric_array.h"

namespace rlx::program {

// The oracle the native signed measure is held to (tests/agreement): no part of the program uses
// it. signedSum(o, i) = sum over h of weightsIH(h, i) x weightsHO(o, h) with the signs kept, in the
// extended arithmetic of the relevance sums, from the weights ReadNetwork read into the network.
// The activation functions play no part, so its sign is a hint of direction, not a derivative.
NumericArray ComputeSignedSum(const WeightArrays& network);

}  // namespace rlx::program
