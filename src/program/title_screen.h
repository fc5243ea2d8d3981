#pragma once
#include <string>
#include <vector>

namespace rlx::program {

// The 23 lines of the title screen, 78 code page 437 characters each (column 1 a blank).
const std::vector<std::string>& TitleScreenLines();

}  // namespace rlx::program
