#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "program/program.h"

namespace rlx::program {

// The six fields of a line cut at single blanks (a tab is no separator): field k is the text
// between blank k-1 and blank k; text after the sixth blank is ignored. A line with fewer than
// six blanks fails with "Illegal function call".
std::array<std::string_view, 6> SplitHeaderFields(std::string_view line);

// A size field: ParseNumber, then rounded to the nearest integer, a half to the even neighbour.
// Outside -32768..32767 fails with "Overflow".
int16_t SizeOf(std::string_view field);

// Column k (from 1) of a weight line: characters 7(k-1)+1 to 7k, as far as the line reaches.
std::string_view WeightColumn(std::string_view line, int column);

// Reads channel 1 up to and including the line whose first field is exactly "weights"; every
// line read must hold six blanks. Sets nOutputs, nHidden, nInputs and nLayers, in this order,
// from fields 6, 5, 4 and 3. "Input past end of file" when the file ends first.
void ReadLayerSizes(Program& program);

// Reads the hidden block into weightsIH(h, i), the separator line, and the output block into
// weightsHO(o, h), from channel 1 standing at the line after the weights line. The arrays must
// exist with at least the bounds (nHidden, nInputs) and (nOutputs, nHidden).
void ReadWeightBlocks(Program& program);

}  // namespace rlx::program
