#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "native_outputs/options.h"

namespace rlx::cli {

enum class Action { Interactive, Help, Version, Batch, UsageError };

struct Arguments {
  Action action = Action::Interactive;
  native_outputs::Options batch;
  std::string problem;  // for UsageError: what was wrong, naming the argument
  std::vector<std::string_view> given;  // the long names of the options given, in order
};

// The command line after the program's name, read as Unix tools read it: options anywhere
// before "--", long options with "=" or a separate value, bundled short options ("-hV"); the
// first of --help and --version decides. Everything else names a weight file. A lone "-" is a
// usage error: standard input cannot be a weight file, whose directory the program reads.
Arguments ParseArguments(const std::vector<std::string>& arguments);

}  // namespace rlx::cli
