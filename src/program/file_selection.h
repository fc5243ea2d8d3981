#pragma once
#include <string>
#include <string_view>

#include "program/program.h"

namespace rlx::program {

// The weight-matrix files the program lists: their extension, and the search for them.
inline constexpr std::string_view kWeightFileExtension = ".mtx";
std::string WeightFilePattern();

// Lists the weight-matrix files and lets the user pick one; fileName receives the chosen name,
// 12 characters blank-filled. Ends the program on Esc or when there is no such file.
void FileSelection(Program& program, std::string& fileName);

}  // namespace rlx::program
