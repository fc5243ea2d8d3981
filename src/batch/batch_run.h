#pragma once
#include <cstdio>
#include <string>

#include "native_outputs/options.h"

namespace rlx::batch {

inline constexpr int kAllSucceeded = 0, kSomeFailed = 1, kUsageError = 2;

// Why these options cannot run at all (no file, a directory, several SVG pictures or weight
// files for one standard output, an option that does not go with the format, a model file for
// --format=rlx); empty when they can.
std::string UsageProblem(const native_outputs::Options& options);

// The measure when --measure was not given: relevance when every file is weight text, as the
// report has it; the relevance before rounding down when any is not, since weights of networks
// trained today are rarely above 1, so one table never mixes the two.
void ChooseMeasure(native_outputs::Options& options);

// Evaluates every file in order, each with a fresh PC; outputs to `out`, one "rlx: FILE: failure"
// line per failed file and one "rlx: FILE: warning: ..." per warning to `err`. With --summary,
// one summary of all the files that succeeded (kUsageError when they are not trainings of one
// network). Returns kAllSucceeded or kSomeFailed. The options must have
// passed UsageProblem.
int RunBatch(const native_outputs::Options& options, std::FILE* out, std::FILE* err);

}  // namespace rlx::batch
