#include "batch/batch_run.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "batch/evaluate_file.h"
#include "batch/native_network.h"
#include "native_outputs/outputs.h"
#include "native_outputs/summary_outputs.h"
#include "native/file_kind.h"
#include "native/message_text.h"

namespace rlx::batch {
namespace {

// Told by the kind alone, without reading a model whole: a file that is no weight text with a
// weights line (a broken one fails in any case) makes the table's measure the unrounded one.
bool IsWeightText(const std::string& file) {
  try {
    return native::RememberedKindOfFile(file) == native::FileKind::WeightText;
  } catch (const native::ReadFailure&) {
    return true;  // the evaluation names what keeps it from being read
  }
}

std::string CombinationProblem(const native_outputs::Options& options) {
  const bool toStandardOutput = !options.write;
  if (options.summary && (options.format == native_outputs::Format::Rlx || options.format == native_outputs::Format::Mtx)) {
    return "--summary gives csv, json or svg: add --format=csv, --format=json or --format=svg";
  }
  if (options.summary && options.write) return "--summary writes to standard output only; leave out --write";
  if (options.summary && native_outputs::NamedMeasures(options).front() == native_outputs::Measure::Profile) {
    return "--summary does not take the profile, which ranks no inputs; name another measure";
  }
  if (options.scale && options.format != native_outputs::Format::Mtx) return "--scale goes with --format=mtx";
  if (!options.summary && toStandardOutput && options.files.size() > 1) {
    if (options.format == native_outputs::Format::Svg) return "several SVG pictures cannot share standard output; use --write";
    if (options.format == native_outputs::Format::Mtx) return "several weight files cannot share standard output; use --write";
  }
  return {};
}

// The run's data when a measure from data is named.
std::unique_ptr<RunData> DataFor(const native_outputs::Options& options) {
  const std::vector<native_outputs::Measure> measures = native_outputs::NamedMeasures(options);
  if (options.data.file.empty() || std::none_of(measures.begin(), measures.end(), native_outputs::IsDataMeasure)) return nullptr;
  return std::make_unique<RunData>(options.data);
}

void Emit(std::FILE* stream, const std::string& text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
}

int Finish(std::FILE* out, std::FILE* err, int status) {
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(err, "rlx: cannot write standard output\n");
    return kSomeFailed;
  }
  return status;
}

// Reports a file's warning and, when it failed, its failure; whether it succeeded.
bool Reported(const std::string& file, const FileOutcome& outcome, std::FILE* err) {
  const std::string shown = native::MessageFileName(file);
  for (const std::string& warning : outcome.warnings) {
    std::fprintf(err, "rlx: %s: warning: %s\n", shown.c_str(), warning.c_str());
  }
  if (!outcome.succeeded) std::fprintf(err, "rlx: %s: %s\n", shown.c_str(), outcome.failure.c_str());
  std::fflush(err);
  return outcome.succeeded;
}

std::string SummaryText(const native_outputs::SummaryReport& report, native_outputs::Format format) {
  switch (format) {
    case native_outputs::Format::Csv: return native_outputs::SummaryCsv(report);
    case native_outputs::Format::Json: return native_outputs::SummaryJson(report);
    case native_outputs::Format::Svg: return native_outputs::SummarySvg(report);
    case native_outputs::Format::Rlx:
    case native_outputs::Format::Mtx: break;  // refused with --summary
  }
  return {};
}

// Every file evaluated as a training of one network, then one summary of them all.
int RunSummary(const native_outputs::Options& options, std::FILE* out, std::FILE* err) {
  int status = kAllSucceeded;
  BatchResources run;
  run.data = DataFor(options);
  std::vector<native_outputs::MeasuredNetwork> networks;
  std::vector<native::MeasureTable> values;
  for (const std::string& file : options.files) {
    FileOutcome outcome = EvaluateFile(file, options, false, run);
    if (!Reported(file, outcome, err)) {
      status = kSomeFailed;
      continue;
    }
    try {
      if (outcome.network.permutation) {  // one figure per input: the score is its one output
        outcome.network.outputs = 1;
        outcome.network.outputNames = {outcome.network.permutation->score};
        outcome.network.permutationByOutput.resize(1);
      }
      values.push_back(TableOf(native_outputs::ValuesOf(outcome.network, options.measure)));
      networks.reserve(networks.size() + 1);
    } catch (const std::bad_alloc&) {
      if (values.size() > networks.size()) values.pop_back();
      std::fprintf(err, "rlx: %s: %s\n", file.c_str(), native::kNotEnoughMemory);
      status = kSomeFailed;
      continue;
    }
    // The summary needs only the network's labels beside its values: a thousand trainings are
    // not held twice.
    for (auto* measure : {&outcome.network.relevance, &outcome.network.signedSum, &outcome.network.share, &outcome.network.garson,
                          &outcome.network.gradient, &outcome.network.sensitivity, &outcome.network.permutationByOutput}) {
      std::vector<std::vector<double>>().swap(*measure);
    }
    networks.push_back(std::move(outcome.network));
  }
  if (networks.empty()) return Finish(out, err, status);
  if (const std::string problem = native_outputs::SummaryDisagreement(networks); !problem.empty()) {
    std::fprintf(err, "rlx: not trainings of one network: %s\n", problem.c_str());
    return kUsageError;
  }
  try {
    Emit(out, SummaryText(native_outputs::SummaryOfNetworks(networks, native_outputs::MeasureName(options.measure), values), options.format));
  } catch (const std::bad_alloc&) {
    std::fprintf(err, "rlx: not enough memory for the summary\n");
    return Finish(out, err, kSomeFailed);
  }
  return Finish(out, err, status);
}

}  // namespace

std::string UsageProblem(const native_outputs::Options& options) {
  if (options.files.empty()) return "no weight file given";
  if (std::string problem = CombinationProblem(options); !problem.empty()) return problem;
  for (const std::string& file : options.files) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) {
      return native::MessageFileName(file) + " is a directory, not a weight file";
    }
  }
  if (options.format == native_outputs::Format::Rlx) {
    for (const std::string& file : options.files) {
      if (IsModelFile(file)) {
        return native::MessageFileName(file) + " is not weight text, which --format=rlx (the default) reads alone: " +
               "use --format=csv|json|svg, or --format=mtx to write it as a weight file";
      }
    }
  }
  return {};
}

void ChooseMeasure(native_outputs::Options& options) {
  if (options.measureGiven) return;
  options.measure = native_outputs::Measure::Relevance;
  for (const std::string& file : options.files) {
    if (!IsWeightText(file)) options.measure = native_outputs::Measure::Unrounded;
  }
}

int RunBatch(const native_outputs::Options& options, std::FILE* out, std::FILE* err) {
  try {
    if (options.summary) return RunSummary(options, out, err);
    int status = kAllSucceeded;
    bool headerWritten = false;
    BatchResources run;
    run.data = DataFor(options);
    for (const std::string& file : options.files) {
      FileOutcome outcome =
          EvaluateFile(file, options, options.format == native_outputs::Format::Csv && (options.write || !headerWritten), run);
      if (!Reported(file, outcome, err)) {
        status = kSomeFailed;
        continue;
      }
      headerWritten = headerWritten || !options.write;
      Emit(out, run.output);
    }
    // The header alone when no file gave a row: the table is still a table.
    if (options.format == native_outputs::Format::Csv && !options.write && !headerWritten) {
      std::fputs(native_outputs::CsvHeaderFor(options).c_str(), out);
    }
    return Finish(out, err, status);
  } catch (const DataRunFailure& failure) {
    std::fprintf(err, "rlx: %s: %s\n", native::MessageFileName(options.data.file).c_str(), failure.what());
    return Finish(out, err, kSomeFailed);
  }
}

}  // namespace rlx::batch
