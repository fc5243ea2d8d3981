#pragma once
#include <string>
#include <string_view>

namespace rlx::cli {

// The short usage --help prints on standard output.
std::string UsageText();
// "rlx VERSION", the line --version prints.
std::string VersionText(std::string_view version);

}  // namespace rlx::cli
