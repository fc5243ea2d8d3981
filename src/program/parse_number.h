#pragma once
#include <string_view>

namespace rlx::program {

// The number reader of every file the program reads (arithmetic::ReadNumber), its overflow
// ending the program as the "Overflow" failure.
double ParseNumber(std::string_view text);

}  // namespace rlx::program
