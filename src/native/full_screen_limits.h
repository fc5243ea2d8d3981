#pragma once
#include <stdexcept>

#include "native/network.h"

namespace rlx::native {

// A network the full-screen program cannot take, in the program's own words.
class BeyondLimits : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws BeyondLimits where the full-screen program would stop on the network, with its text
// and in its order: more than one hidden layer ("CAN'T HANDLE MORE THAN ONE HIDDEN LAYER"), then
// more than nine outputs ("CAN'T HANDLE MORE THAN 9 OUTPUTS"), then an array over 8,192 numbers,
// counting the row and column 0 the program leaves unused: the weights into the hidden units,
// those into the outputs and the relevance, in that order ("Subscript out of range", then which
// array and how many numbers it would need). Within those limits every size fits the weights
// line, and no line of the weight or definition file reaches the program's longest text
// (arithmetic::kLargestInteger characters).
void RefuseBeyondFullScreenLimits(const Network& network);

}  // namespace rlx::native
