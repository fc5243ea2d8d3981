#pragma once
#include <string>
#include <vector>

#include "batch/directories.h"
#include "batch/network.h"
#include "batch/options.h"
#include "pc/memory_blocks.h"

namespace rlx::batch {

// What a batch run keeps from file to file: its host directories (one listing serves all files of
// a directory while it is unchanged), the blocks its fresh PCs' memories are made over, and the
// room for what goes to standard output (made once for a table of thousands of rows).
struct BatchResources {
  Directories directories;
  pc::MemoryBlocks memoryBlocks;
  std::string output;
};

struct FileOutcome {
  bool succeeded = false;
  std::string failure;  // the program's failure line or limit message, or the native reader's
  // Where the native reader reads the file otherwise (--format=rlx), what --format=mtx altered.
  std::vector<std::string> warnings;
  Network network;
};

// Evaluates one network file, named as on the command line, with a fresh emulated PC whose DOS
// sees the file's directory. --format=rlx runs the interactive program's own routines on that
// PC, with its limits, and notes where the native reader reads the file otherwise; the other
// formats read the file natively (weight text, ONNX or NumPy, told by its content) and compute
// their measures on the host, the PC only opening and naming the file as the program would.
// With --write the output goes into a file beside the network file through the emulated DOS (a
// JSON file, whose extension DOS cannot hold, through the directory itself), replaced whole;
// nothing is written for a file that fails, and a write that fails is a failure of the report
// unit in the program's words. With --summary nothing is rendered: the measures stay in the
// outcome. csvHeader: put the CSV header first. What goes to standard output is left in
// run.output (empty with --write, --summary or a failure).
FileOutcome EvaluateFile(const std::string& given, const Options& options, bool csvHeader, BatchResources& run);

}  // namespace rlx::batch
