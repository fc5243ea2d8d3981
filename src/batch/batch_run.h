#pragma once
#include <cstdio>
#include <string>

#include "batch/options.h"

namespace rlx::batch {

inline constexpr int kAllSucceeded = 0, kSomeFailed = 1, kUsageError = 2;

// Why these options cannot run at all (no file, a directory, several SVG pictures for one
// standard output); empty when they can.
std::string UsageProblem(const Options& options);

// Evaluates every file in order, each on a fresh PC; outputs to `out`, one "rlx: FILE: failure"
// line per failed file to `err`. Returns kAllSucceeded or kSomeFailed. The options must have
// passed UsageProblem.
int RunBatch(const Options& options, std::FILE* out, std::FILE* err);

}  // namespace rlx::batch
