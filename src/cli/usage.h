#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace rlx::cli {

// "a, b or c".
std::string InWords(const std::vector<std::string>& items);

// The short usage --help prints on standard output.
std::string UsageText();
// "rlx VERSION", the line --version prints.
std::string VersionText(std::string_view version);

}  // namespace rlx::cli
