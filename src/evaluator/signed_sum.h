#pragma once
#include "evaluator/program.h"

namespace rlx::evaluator {

// signedSum(o, i) = sum over h of weightsIH(h, i) x weightsHO(o, h) with the signs kept, in the
// extended arithmetic of the relevance sums, from the weights ReadNetwork left in the program.
// The activation functions play no part, so its sign is a hint of direction, not a derivative.
NumericArray ComputeSignedSum(const Program& program);

}  // namespace rlx::evaluator
