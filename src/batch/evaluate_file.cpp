#include "batch/evaluate_file.h"

#include <filesystem>

#include "batch/captured_report.h"
#include "batch/dos_name.h"
#include "batch/outputs.h"
#include "batch/quiet_host.h"
#include "batch/replace_host_file.h"
#include "evaluator/cycle.h"
#include "evaluator/output_control.h"
#include "evaluator/report.h"
#include "evaluator/signed_sum.h"
#include "pc/machine.h"
#include "real/real_clock.h"
#include "real/real_file_system.h"

namespace rlx::batch {
namespace {

constexpr int kReportChannel = 4;
constexpr int16_t kDiskFile = 3;

std::vector<std::vector<double>> ByOutput(const evaluator::NumericArray& values, int outputs, int inputs) {
  std::vector<std::vector<double>> rows(static_cast<size_t>(outputs));
  for (int o = 1; o <= outputs; ++o) {
    if (inputs <= 0) continue;
    // The row of output o, inputs 1 to `inputs`.
    const double* first = values.values.data() + static_cast<size_t>(o) * static_cast<size_t>(values.bound2 + 1) + 1;
    rows[static_cast<size_t>(o - 1)].assign(first, first + inputs);
  }
  return rows;
}

std::vector<std::string> Names(const std::vector<std::string>& names, bool haveNames) {
  if (!haveNames || names.empty()) return {};
  return {names.begin() + 1, names.end()};
}

// The measures the output shows: JSON carries all three, CSV and SVG the chosen one.
Network Collect(evaluator::Program& program, const std::string& given, const Options& options) {
  const bool all = options.format == Format::Json;
  const evaluator::Network& read = program.network;
  Network network;
  network.file = given;
  network.baseName = program.baseName;
  network.stampLine = evaluator::StampLine(program);
  network.inputs = read.nInputs;
  network.hidden = read.nHidden;
  network.outputs = read.nOutputs;
  network.inputNames = Names(read.inputNames, read.haveNames != 0);
  network.outputNames = Names(read.outputNames, read.haveNames != 0);
  network.relevance = ByOutput(read.relevance, read.nOutputs, read.nInputs);
  if (all || options.measure == Measure::Signed) {
    network.signedSum = ByOutput(evaluator::ComputeSignedSum(read), read.nOutputs, read.nInputs);
  }
  if (all || options.measure == Measure::Share) network.share = SharesOf(network.relevance);
  return network;
}

const char* ExtensionOf(Format format) {
  switch (format) {
    case Format::Csv: return ".csv";
    case Format::Json: return ".json";
    case Format::Svg: return ".svg";
    default: return ".RLX";
  }
}

}  // namespace

FileOutcome EvaluateFile(const std::string& given, const Options& options, bool csvHeader, BatchResources& run) {
  namespace fs = std::filesystem;
  FileOutcome outcome;
  std::string& output = run.output;
  output.clear();
  const fs::path path(given);
  const std::string directory = path.has_parent_path() ? path.parent_path().string() : ".";
  const std::string hostName = path.filename().string();

  host::FileSystem& disk = run.directories.Of(directory);
  std::string capturedReport;
  CapturedReport captured(disk, capturedReport);
  const bool reportToStandardOutput = options.format == Format::Rlx && !options.write;
  EverReadyKeys keys;
  NoDisplay display;
  NoPrinter printer;
  host::RealClock clock;
  SilentSpeaker speaker;
  pc::Machine machine(pc::HostServices{keys, display, reportToStandardOutput ? static_cast<host::FileSystem&>(captured) : disk,
                                       printer, clock, speaker, true, true},
                      pc::AdapterKind::VgaColour, &run.memoryBlocks);
  evaluator::Program program(machine);
  program.channels.Install();
  // A name the directory does not hold goes to the DOS as it is, which fails it as the program would.
  const std::string dosName = DosNameOfHostFile(machine.dos(), hostName).value_or(hostName);
  try {
    program.fileName = dosName;
    evaluator::OpenNetwork(program);
    if (std::string_view limit = evaluator::ExceededLimit(program); !limit.empty()) {
      program.channels.AbandonAll();
      outcome.failure = std::string(limit);
      return outcome;
    }
    evaluator::ReadNetwork(program);
    runtime::Channels& channels = program.channels;
    if (options.format == Format::Rlx) {
      program.outputChoice = kDiskFile;
      channels.OpenOutput(kReportChannel, evaluator::ReportFileName(program));
      evaluator::WriteReport(program, evaluator::BuildHeaderLine(program));
      channels.CloseAll();
      output = std::move(capturedReport);
    } else {
      outcome.network = Collect(program, given, options);
      std::string& text = output;
      switch (options.format) {
        case Format::Csv:
          if (csvHeader) text.append(CsvHeader());  // into the room kept from the file before
          AppendCsvRows(text, outcome.network, options.measure);
          break;
        case Format::Json: text = JsonLine(outcome.network); break;
        default: text = SvgPicture(outcome.network, options.measure); break;
      }
      if (!options.write) {
        // The output stays where it was made.
      } else if (options.format == Format::Json) {
        // DOS names hold three characters of extension: this one is written beside the weight
        // file under its host base name.
        const fs::path target = path.parent_path() / (path.stem().string() + ExtensionOf(options.format));
        if (std::string problem = ReplaceHostFile(target.string(), text); !problem.empty()) {
          output.clear();
          outcome.failure = "cannot write " + target.string() + ": " + problem;
          return outcome;
        }
        output.clear();
      } else {
        channels.OpenOutput(kReportChannel, program.baseName + ExtensionOf(options.format));
        // In pieces no larger than one DOS write can carry (its byte count has 16 bits).
        constexpr size_t kPiece = 4096;
        for (size_t at = 0; at < text.size(); at += kPiece) {
          channels.Print(kReportChannel, std::string_view(text).substr(at, kPiece));
        }
        channels.CloseAll();
        output.clear();
      }
    }
  } catch (const runtime::RuntimeFailure& failure) {
    output.clear();
    program.channels.AbandonAll();
    outcome.failure = evaluator::FailureReportLine(program, failure.number());
    return outcome;
  }
  program.channels.Restore();
  outcome.succeeded = true;
  return outcome;
}

}  // namespace rlx::batch
