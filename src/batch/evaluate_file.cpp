#include "batch/evaluate_file.h"

#include <unistd.h>

#include <filesystem>
#include <new>
#include <optional>
#include <utility>

#include "batch/captured_report.h"
#include "batch/weight_file_output.h"
#include "batch/host_file_dos_name.h"
#include "batch/native_network.h"
#include "native_outputs/outputs.h"
#include "batch/quiet_host.h"
#include "program/cycle.h"
#include "program/definition_file.h"
#include "program/output_control.h"
#include "program/report.h"
#include "native_outputs/output_file.h"
#include "native_outputs/program_open.h"
#include "native_outputs/stamp_line.h"
#include "native/names_file.h"
#include "native/weight_text_warning.h"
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
  program::Program program;
};

// Reads and evaluates the network on the emulated PC with the interactive program's routines.
// The limit message for a network the program cannot handle, else empty.
std::string_view EvaluateOnTheEmulatedPc(program::Program& program, const std::string& hostName) {
  // A name the directory does not hold goes to the DOS as it is, which fails it as the program would.
  program.fileName = DosNameOfHostFile(program.machine.dos(), hostName).value_or(hostName);
  program::OpenNetwork(program);
  if (std::string_view limit = program::ExceededLimit(program); !limit.empty()) return limit;
  program::ReadNetwork(program);
  return {};
}

// What the native reader says of a file the program reads. Only of a regular file it can open:
// a FIFO's bytes are the program's alone, and a file that cannot be opened fails in the
// program's words anyway.
std::optional<std::string> NativeWarning(const std::string& given) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(given, error) || ::access(given.c_str(), R_OK) != 0) return std::nullopt;
  return native::WeightTextWarningFile(given);
}

// The DOS names of the folder's files for this run; nullptr when the folder cannot be listed,
// with the host's error in listingError.
dos_names::FolderNames* NamesOf(BatchResources& run, host::FileSystem& disk, const std::string& directory,
                                host::FileError& listingError) {
  std::unique_ptr<dos_names::FolderNames>& names = run.names[directory];
  if (!names) {
    host::DirectoryListing listing;
    listingError = disk.List(listing);
    if (listingError != host::FileError::None) {
      run.names.erase(directory);
      return nullptr;
    }
    std::vector<dos_names::FolderNames::Listed> entries;
    entries.reserve(listing.size());
    for (size_t at = 0; at < listing.size(); ++at) {
      entries.push_back({std::string(listing.Name(at)), listing.IsDirectory(at)});
    }
    names = std::make_unique<dos_names::FolderNames>(std::move(entries));
  }
  return names.get();
}

dos_names::FolderNames* NamesOf(BatchResources& run, host::FileSystem& disk, const std::string& directory) {
  host::FileError listingError = host::FileError::None;
  return NamesOf(run, disk, directory, listingError);
}

// Reads the network natively, with its names. The file is first opened as the program opens it,
// so that one it cannot open fails in the program's own words, and is named as the program names
// it (the stamp's base name, the definition file beside it).
native::Network ReadNatively(BatchResources& run, host::FileSystem& disk, const Place& place,
                              native_outputs::ProgramOpen& opened) {
  host::FileError listingError = host::FileError::None;
  dos_names::FolderNames* names = NamesOf(run, disk, place.directory, listingError);
  opened = names ? native_outputs::OpenAsTheProgram(*names, disk, place.hostName)
                 : native_outputs::OpenInAnUnlistedFolder(disk, place.hostName, listingError);
  const std::string path = (std::filesystem::path(place.directory) / opened.hostFile).string();
  const native::FileKind kind = native::RememberedKindOfFile(path);
  native::Network read = ReadNetworkFile(path, kind);
  const std::string definitionFile = kind == native::FileKind::WeightText ? opened.definitionFile : std::string();
  const std::optional<std::string> namesFile = native::NamesFileName(place.hostName);
  if (names == nullptr || !definitionFile.empty() || !namesFile) {
    TakeNamesBeside(read, disk, place.hostName, definitionFile, place.directory);
  } else {  // found among the folder's names, not by listing it again
    native::TakeNamesFileAmong(disk, names->FilesNamedAlike(*namesFile), *namesFile, read);
  }
  return read;
}

// Takes the network read, whose weights are given back before the output is rendered.
native_outputs::MeasuredNetwork Measured(native::Network read, const std::string& given, const native_outputs::ProgramOpen& opened,
                 const native_outputs::Options& options, RunData* data, std::vector<std::string>& warnings) {
  native_outputs::MeasuredNetwork network = MeasureNetwork(read, options);
  if (data != nullptr) {
    MeasureOnData(read, options, *data, network, warnings);
    TakeAgreement(options, network);
  }
  network.file = given;
  network.baseName = opened.baseName;
  real::RealClock clock;
  network.stampLine = native_outputs::StampLine(opened.baseName, clock.LocalNow());
  return network;
}

// The report as the Disk File choice writes it, through the program's own routine.
void WriteReportFile(program::Program& program) {
  program.location = {program::unit::kReport, program::report_step::kNotice};
  program.outputChoice = program::destination::kDiskFile;
  program.channels.OpenOutput(program::kReportChannel, program::ReportFileName(program));
  program::WriteReport(program, program::BuildHeaderLine(program));
  program.channels.CloseAll();
}

// The CSV, JSON or SVG text of the network, into `text` (whose room is kept from file to file).
void Render(std::string& text, const native_outputs::MeasuredNetwork& network, const native_outputs::Options& options, bool csvHeader) {
  switch (options.format) {
    case native_outputs::Format::Csv:
      if (csvHeader) text.append(native_outputs::CsvHeaderFor(options));
      native_outputs::AppendCsvTable(text, network, options);
      break;
    case native_outputs::Format::Json: text = native_outputs::JsonLine(network); break;
    case native_outputs::Format::Svg: text = native_outputs::SvgPicture(network, options); break;
    case native_outputs::Format::Rlx:
    case native_outputs::Format::Mtx: break;  // written on the PC, or as weight files
  }
}

// The network's CSV, JSON or SVG, left in `output` for standard output or written beside the
// weight file: CSV and SVG under its DOS base name, as the program names its report file, JSON
// under its host stem (DOS cannot hold the extension).
void WriteOutput(BatchResources& run, host::FileSystem& disk, const Place& place, const native_outputs::ProgramOpen& opened,
                 const native_outputs::MeasuredNetwork& network, const native_outputs::Options& options, bool csvHeader) {
  std::string& output = run.output;
  Render(output, network, options, csvHeader);
  if (!options.write) return;
  std::string hostName;
  if (options.format == native_outputs::Format::Json) {
    hostName = std::filesystem::path(place.hostName).stem().string() + ".json";
    native_outputs::WriteOutputFile(disk, hostName, output, native_outputs::Blocks::InOneWrite);
  } else {
    const std::string dosName = opened.baseName + (options.format == native_outputs::Format::Csv ? ".csv" : ".svg");
    dos_names::FolderNames* names = NamesOf(run, disk, place.directory);
    hostName = names ? names->CreationNameBeside(opened.hostFile, dosName) : dosName;
    native_outputs::WriteOutputFile(disk, hostName, output, native_outputs::Blocks::AsTheReportChannel);
  }
  if (dos_names::FolderNames* names = NamesOf(run, disk, place.directory)) names->Add(hostName);
  output.clear();
}

// The PC-based outputs: --format=rlx, and --format=mtx --write.
FileOutcome EvaluateOnThePc(const std::string& given, const native_outputs::Options& options, BatchResources& run) {
  FileOutcome outcome;
  const Place place = PlaceOf(given);
  host::FileSystem& disk = run.directories.Of(place.directory);
  BatchPc pc(disk, options.format == native_outputs::Format::Rlx && !options.write, run.memoryBlocks);
  program::Program& program = pc.program;
  program.channels.Install();
  try {
    if (options.format == native_outputs::Format::Rlx) {
      if (auto warning = NativeWarning(given)) outcome.warnings.push_back(*warning);
      if (std::string_view limit = EvaluateOnTheEmulatedPc(program, place.hostName); !limit.empty()) {
        program.channels.AbandonAll();
        outcome.failure = std::string(limit);
        return outcome;
      }
      WriteReportFile(program);
      run.output = std::move(pc.capturedReport);
    } else {
      pc::Dos& dos = program.machine.dos();
      program.fileName = DosNameOfHostFile(dos, place.hostName).value_or(place.hostName);
      program::OpenNetworkFile(program);
      program.channels.CloseAll();
      const std::string hostFile = HostFileOfDosName(dos, program.fileName).value_or(place.hostName);
      const std::string path = (std::filesystem::path(place.directory) / hostFile).string();
      const native::FileKind kind = native::RememberedKindOfFile(path);
      native::Network read = ReadNetworkFile(path, kind);
      const std::string definitionFile =
          kind == native::FileKind::WeightText
              ? HostFileOfDosName(dos, program::DefinitionFileName(program)).value_or(std::string())
              : std::string();
      TakeNamesBeside(read, disk, place.hostName, definitionFile, place.directory);
      WriteClassicFiles(&program, place.hostName, read, options, run.output, outcome.warnings);
    }
  } catch (const channels::RuntimeFailure& failure) {
    run.output.clear();
    program.channels.AbandonAll();
    outcome.failure = program::FailureReportLine(program, failure.number());
    return outcome;
  } catch (const std::runtime_error& failure) {  // the native reading's and measures' own
    run.output.clear();
    program.channels.AbandonAll();
    outcome.failure = failure.what();
    return outcome;
  } catch (const std::bad_alloc&) {  // anywhere, on any thread: what was allocated is given back
    run.output.clear();
    program.channels.AbandonAll();
    outcome.failure = native::kNotEnoughMemory;
    return outcome;
  }
  program.channels.Restore();
  outcome.succeeded = true;
  return outcome;
}

// CSV, JSON, SVG, the summary's figures and --format=mtx to standard output: no PC.
FileOutcome EvaluateNatively(const std::string& given, const native_outputs::Options& options, bool csvHeader, BatchResources& run) {
  FileOutcome outcome;
  const Place place = PlaceOf(given);
  host::FileSystem& disk = run.directories.Of(place.directory);
  try {
    native_outputs::ProgramOpen opened;
    native::Network read = ReadNatively(run, disk, place, opened);
    if (options.format == native_outputs::Format::Mtx) {
      WriteClassicFiles(nullptr, place.hostName, read, options, run.output, outcome.warnings);
    } else {
      outcome.network = Measured(std::move(read), given, opened, options, run.data.get(), outcome.warnings);
      if (!options.summary) WriteOutput(run, disk, place, opened, outcome.network, options, csvHeader);
    }
  } catch (const DataRunFailure&) {
    run.output.clear();
    throw;
  } catch (const std::runtime_error& failure) {  // the native reading's, measures' and writer's own
    run.output.clear();
    outcome.failure = failure.what();
    return outcome;
  } catch (const std::bad_alloc&) {  // anywhere, on any thread: what was allocated is given back
    run.output.clear();
    outcome.failure = native::kNotEnoughMemory;
    return outcome;
  }
  outcome.succeeded = true;
  return outcome;
}

}  // namespace

FileOutcome EvaluateFile(const std::string& given, const native_outputs::Options& options, bool csvHeader, BatchResources& run) {
  try {
    run.output.clear();
    if (options.format == native_outputs::Format::Rlx || (options.format == native_outputs::Format::Mtx && options.write)) {
      return EvaluateOnThePc(given, options, run);
    }
    return EvaluateNatively(given, options, csvHeader, run);
  } catch (const std::bad_alloc&) {  // before the PC was built, or in the failure's own handling
    run.output.clear();
    FileOutcome outcome;
    outcome.failure = native::kNotEnoughMemory;
    return outcome;
  }
}

}  // namespace rlx::batch
