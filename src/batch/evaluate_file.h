#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "batch/data_run.h"
#include "batch/directories.h"
#include "native_outputs/measured_network.h"
#include "native_outputs/options.h"
#include "dos_names/folder_names.h"
#include "pc/memory_blocks.h"

namespace rlx::batch {

// What a batch run keeps from file to file: its host directories (one listing serves all files of
// a directory while it is unchanged), the blocks its fresh PCs' memories are made over, and the
// room for what goes to standard output (made once for a table of thousands of rows).
struct BatchResources {
  Directories directories;
  pc::MemoryBlocks memoryBlocks;
  std::string output;
  // The DOS names of each folder's files, made once per run from its first listing and kept up
  // to date with the files the run writes there: files others add meanwhile are not seen.
  std::map<std::string, std::unique_ptr<dos_names::FolderNames>> names;
  // The data of the measures from data; null when none is named.
  std::unique_ptr<RunData> data;
};

struct FileOutcome {
  bool succeeded = false;
  std::string failure;  // the program's failure line or limit message, or the native reader's
  // Where the native reader reads the file otherwise (--format=rlx), what --format=mtx altered.
  std::vector<std::string> warnings;
  native_outputs::MeasuredNetwork network;
};

// Evaluates one network file, named as on the command line. --format=rlx runs the interactive
// program's own routines on a fresh emulated PC whose DOS sees the file's directory, with its
// limits, and notes where the native reader reads the file otherwise; --format=mtx --write writes
// the program's files through such a PC. The other formats read the file natively (weight text,
// ONNX or NumPy, told by its content) and compute their measures on the host, with no PC: the
// file is named the DOS way from the folder's names and opened as the program would open it,
// its failures worded as the program words them (a name the folder's listing does not hold, or
// a folder that cannot be listed, by the DOS's path rules, still with no PC).
// With --write the output goes into a file beside the network file, replaced whole: CSV and SVG
// under the DOS base name, JSON under the host stem; nothing is written for a file that fails,
// and a write that fails is a failure of the report unit in the program's words. With --summary
// nothing is rendered: the measures stay in the outcome. csvHeader: put the CSV header first.
// What goes to standard output is left in run.output (empty with --write, --summary or a
// failure). The measures from data run over run.data; data that cannot be read throws
// DataRunFailure, which ends the run.
FileOutcome EvaluateFile(const std::string& given, const native_outputs::Options& options, bool csvHeader, BatchResources& run);

}  // namespace rlx::batch
