#pragma once

namespace rlx::arithmetic {

// The program's whole numbers are 16-bit signed integers, as its language keeps them: a layer
// size read from the weights line, the length of a text, the count of the file list. Each ends
// at these bounds ("Overflow", "Out of string space", or a count capped), in the full-screen
// program and in --format=rlx alike; the native side has no such limit.
inline constexpr int kSmallestInteger = -32'768;
inline constexpr int kLargestInteger = 32'767;

}  // namespace rlx::arithmetic
