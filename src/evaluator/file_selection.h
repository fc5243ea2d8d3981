#pragma once
#include <string>

#include "evaluator/program.h"

namespace rlx::evaluator {

// Lists the weight-matrix files and lets the user pick one; fileName receives the chosen name,
// 12 characters blank-filled. Ends the program on Esc or when there is no such file.
void FileSelection(Program& program, std::string& fileName);

}  // namespace rlx::evaluator
