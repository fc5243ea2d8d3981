#include "batch/batch_run.h"

#include <filesystem>
#include <system_error>

#include "batch/evaluate_file.h"
#include "batch/outputs.h"

namespace rlx::batch {

std::string UsageProblem(const Options& options) {
  if (options.files.empty()) return "no weight file given";
  if (options.format == Format::Svg && !options.write && options.files.size() > 1) {
    return "several SVG pictures cannot share standard output; use --write";
  }
  for (const std::string& file : options.files) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) return file + " is a directory, not a weight file";
  }
  return {};
}

int RunBatch(const Options& options, std::FILE* out, std::FILE* err) {
  int status = kAllSucceeded;
  bool headerWritten = false;
  BatchResources run;
  for (const std::string& file : options.files) {
    FileOutcome outcome =
        EvaluateFile(file, options, options.format == Format::Csv && (options.write || !headerWritten), run);
    if (!outcome.succeeded) {
      std::fprintf(err, "rlx: %s: %s\n", file.c_str(), outcome.failure.c_str());
      std::fflush(err);
      status = kSomeFailed;
      continue;
    }
    headerWritten = headerWritten || !options.write;
    if (!run.output.empty()) std::fwrite(run.output.data(), 1, run.output.size(), out);
  }
  // The header alone when no file gave a row: the table is still a table.
  if (options.format == Format::Csv && !options.write && !headerWritten) {
    std::fputs(CsvHeader().c_str(), out);
  }
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(err, "rlx: cannot write standard output\n");
    return kSomeFailed;
  }
  return status;
}

}  // namespace rlx::batch
