#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace rlx::cli {

// Acts on a command line that needs no terminal: help, version, a usage error or a batch run.
// Returns the exit status, or nullopt when the interactive program is to run.
std::optional<int> RunCommandLine(const std::vector<std::string>& arguments, const std::string& version,
                                  std::FILE* out, std::FILE* err);

}  // namespace rlx::cli
