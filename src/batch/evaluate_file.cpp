#include "batch/evaluate_file.h"

#include <filesystem>
#include <span>

#include "batch/captured_report.h"
#include "batch/host_file_dos_name.h"
#include "batch/outputs.h"
#include "batch/quiet_host.h"
#include "evaluator/cycle.h"
#include "evaluator/output_control.h"
#include "evaluator/report.h"
#include "evaluator/signed_sum.h"
#include "pc/machine.h"
#include "real/real_clock.h"

namespace rlx::batch {
namespace {

// Where the weight file named on the command line lies: its directory, and its name there.
struct Place {
  std::string directory;
  std::string hostName;
};

Place PlaceOf(const std::string& given) {
  const std::filesystem::path path(given);
  return {path.has_parent_path() ? path.parent_path().string() : ".", path.filename().string()};
}

// A fresh PC over the file's directory, with nothing to show, hear or print. When the report is
// for standard output, the file the program creates for it lands in `capturedReport` instead.
struct BatchPc {
  BatchPc(host::FileSystem& disk, bool captureReport, pc::MemoryBlocks& blocks)
      : captured(disk, capturedReport),
        machine(pc::HostServices{keys, display, captureReport ? static_cast<host::FileSystem&>(captured) : disk,
                                 printer, clock, speaker, true, true},
                pc::AdapterKind::VgaColour, &blocks),
        program(machine) {}

  std::string capturedReport;
  CapturedReport captured;
  EverReadyKeys keys;
  NoDisplay display;
  NoPrinter printer;
  real::RealClock clock;
  SilentSpeaker speaker;
  pc::Machine machine;
  evaluator::Program program;
};

// Reads and evaluates the network on the emulated PC with the interactive program's routines.
// The limit message for a network the program cannot handle, else empty.
std::string_view EvaluateOnTheEmulatedPc(evaluator::Program& program, const std::string& hostName) {
  // A name the directory does not hold goes to the DOS as it is, which fails it as the program would.
  program.fileName = DosNameOfHostFile(program.machine.dos(), hostName).value_or(hostName);
  evaluator::OpenNetwork(program);
  if (std::string_view limit = evaluator::ExceededLimit(program); !limit.empty()) return limit;
  evaluator::ReadNetwork(program);
  return {};
}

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

// The report as the Disk File choice writes it, through the program's own routine.
void WriteReportFile(evaluator::Program& program) {
  program.location = {evaluator::unit::kReport, evaluator::report_step::kNotice};
  program.outputChoice = evaluator::destination::kDiskFile;
  program.channels.OpenOutput(evaluator::kReportChannel, evaluator::ReportFileName(program));
  evaluator::WriteReport(program, evaluator::BuildHeaderLine(program));
  program.channels.CloseAll();
}

// The CSV, JSON or SVG text of the network, into `text` (whose room is kept from file to file).
void Render(std::string& text, const Network& network, const Options& options, bool csvHeader) {
  switch (options.format) {
    case Format::Csv:
      if (csvHeader) text.append(CsvHeader());
      AppendCsvRows(text, network, options.measure);
      break;
    case Format::Json: text = JsonLine(network); break;
    default: text = SvgPicture(network, options.measure); break;
  }
}

const char* ExtensionOf(Format format) {
  switch (format) {
    case Format::Csv: return ".csv";
    case Format::Svg: return ".svg";
    default: return ".json";
  }
}

void At(evaluator::Program& program, uint16_t step) { program.location = {evaluator::unit::kReport, step}; }

// Through the emulated DOS, as the report file is written, in pieces no larger than one DOS
// write can carry (its byte count has 16 bits).
void WriteThroughDos(evaluator::Program& program, const std::string& text, Format format) {
  runtime::Channels& channels = program.channels;
  At(program, evaluator::report_step::kNotice);
  channels.OpenOutput(evaluator::kReportChannel, program.baseName + ExtensionOf(format));
  At(program, evaluator::report_step::kRows);
  constexpr size_t kPiece = 4096;
  for (size_t at = 0; at < text.size(); at += kPiece) {
    channels.Print(evaluator::kReportChannel, std::string_view(text).substr(at, kPiece));
  }
  At(program, evaluator::report_step::kEnd);
  channels.CloseAll();
}

// DOS names hold three characters of extension: the JSON file is written by the host beside
// the weight file under its host base name, in the same steps and with the same failures.
void WriteBesideDos(evaluator::Program& program, host::FileSystem& disk, const Place& place, const std::string& text) {
  auto check = [](host::FileError error) {
    if (error != host::FileError::None) throw runtime::RuntimeFailure(runtime::FailureOfHostFileError(error));
  };
  std::unique_ptr<host::HostFile> file;
  At(program, evaluator::report_step::kNotice);
  check(disk.CreateReplace(std::filesystem::path(place.hostName).stem().string() + ExtensionOf(Format::Json), file));
  At(program, evaluator::report_step::kRows);
  check(file->Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
  At(program, evaluator::report_step::kEnd);
  check(file->Commit());
}

}  // namespace

FileOutcome EvaluateFile(const std::string& given, const Options& options, bool csvHeader, BatchResources& run) {
  FileOutcome outcome;
  run.output.clear();
  const Place place = PlaceOf(given);
  host::FileSystem& disk = run.directories.Of(place.directory);
  BatchPc pc(disk, options.format == Format::Rlx && !options.write, run.memoryBlocks);
  evaluator::Program& program = pc.program;
  program.channels.Install();
  try {
    if (std::string_view limit = EvaluateOnTheEmulatedPc(program, place.hostName); !limit.empty()) {
      program.channels.AbandonAll();
      outcome.failure = std::string(limit);
      return outcome;
    }
    if (options.format == Format::Rlx) {
      WriteReportFile(program);
      run.output = std::move(pc.capturedReport);
    } else {
      outcome.network = Collect(program, given, options);
      Render(run.output, outcome.network, options, csvHeader);
      if (options.write && options.format == Format::Json) WriteBesideDos(program, disk, place, run.output);
      if (options.write && options.format != Format::Json) WriteThroughDos(program, run.output, options.format);
      if (options.write) run.output.clear();
    }
  } catch (const runtime::RuntimeFailure& failure) {
    run.output.clear();
    program.channels.AbandonAll();
    outcome.failure = evaluator::FailureReportLine(program, failure.number());
    return outcome;
  }
  program.channels.Restore();
  outcome.succeeded = true;
  return outcome;
}

}  // namespace rlx::batch
