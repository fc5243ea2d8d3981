#include "cli/dispatch.h"

#include <new>

#include "batch/batch_run.h"
#include "cli/arguments.h"
#include "cli/usage.h"
#include "threads/thread_cap.h"

namespace rlx::cli {
namespace {

int Usage(std::FILE* err, const std::string& problem) {
  std::fprintf(err, "rlx: %s; try 'rlx --help'\n", problem.c_str());
  return batch::kUsageError;
}

int Print(std::FILE* out, const std::string& text) {
  std::fputs(text.c_str(), out);
  // Output is buffered, so a failed write may show only at the flush; it gives status 1.
  return std::fflush(out) == 0 ? 0 : 1;
}

std::optional<int> RunCommandLineWith(const std::vector<std::string>& arguments, const std::string& version,
                                      std::FILE* out, std::FILE* err) {
  const Arguments parsed = ParseArguments(arguments);
  switch (parsed.action) {
    case Action::Interactive: return std::nullopt;
    case Action::Help: return Print(out, UsageText());
    case Action::Version: return Print(out, VersionText(version));
    case Action::UsageError: return Usage(err, parsed.problem);
    case Action::Batch: break;
  }
  if (!threads::ThreadSettingValid()) return Usage(err, "RLX_THREADS must be a whole number from 1 up");
  if (std::string problem = batch::UsageProblem(parsed.batch); !problem.empty()) return Usage(err, problem);
  native_outputs::Options options = parsed.batch;
  batch::ChooseMeasure(options);
  return batch::RunBatch(options, out, err);
}

}  // namespace

std::optional<int> RunCommandLine(const std::vector<std::string>& arguments, const std::string& version,
                                  std::FILE* out, std::FILE* err) {
  try {
    return RunCommandLineWith(arguments, version, out, err);
  } catch (const std::bad_alloc&) {  // before any file (a file's own failure is told with its name)
    std::fprintf(err, "rlx: not enough memory\n");
    return batch::kSomeFailed;
  }
}

}  // namespace rlx::cli
