#pragma once
#include <new>

#include "program/program.h"
#include "channels/channels.h"
#include "channels/failures.h"

namespace rlx::program {

// Releases the five arrays of the previous pass and creates them anew, in the order weightsIH
// (nHidden, nInputs), weightsHO (nOutputs, nHidden), relevance (nOutputs, nInputs), inputNames
// (nInputs), outputNames (nOutputs); every element 0 or the empty text. Fails with "Subscript
// out of range" for a negative bound or a numeric array over 65,536 bytes, and with "Out of
// memory" when the memory runs out.
void CreateEvaluationArrays(Program& program);

// relevance(o, i) = sum over h of |weightsIH(h, i)| x |weightsHO(o, h)|, summed onto the zeros
// the arrays were created with, in the extended precision of AccumulateProduct. Fails with
// "Overflow" when a sum is beyond the range of a double.
void ComputeRelevance(Program& program);

// Runs an allocation, turning a lack of memory into "Out of memory".
template <typename Allocate>
void ObtainStorage(Allocate&& allocate) {
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    throw channels::RuntimeFailure(channels::failure::kOutOfMemory);
  }
}

}  // namespace rlx::program
