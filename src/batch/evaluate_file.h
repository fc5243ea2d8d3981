#pragma once
#include <string>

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
  std::string failure;  // the program's failure line or limit message
  Network network;
};

// Evaluates one weight file, named as on the command line, on a fresh emulated PC whose DOS
// sees the file's directory, with the same routines the interactive program runs: its steps are
// where the file lies, the PC, the evaluation on it, then the output. With --write the output
// goes into a file beside the weight file through the emulated DOS (a JSON file, whose extension
// DOS cannot hold, through the directory itself), replaced whole; nothing is written for a file
// that fails, and a write that fails is a failure of the report unit in the program's words.
// csvHeader: put the CSV header first. What goes to standard output is left in run.output
// (empty with --write or a failure).
FileOutcome EvaluateFile(const std::string& given, const Options& options, bool csvHeader, BatchResources& run);

}  // namespace rlx::batch
