#pragma once
#include <string>

#include "batch/directories.h"
#include "batch/network.h"
#include "batch/options.h"

namespace rlx::batch {

struct FileOutcome {
  bool succeeded = false;
  std::string failure;  // the program's failure line or limit message
  Network network;
};

// Evaluates one weight file, named as on the command line, on a fresh emulated PC whose DOS
// sees the file's directory, with the same routines the interactive program runs. With --write
// the output goes into a file beside the weight file, through the emulated DOS's report file
// replacement; nothing is written for a file that fails. csvHeader: put the CSV header first.
// directories: the run's host directories, shared by its files. output: what goes to standard
// output (left empty with --write or a failure), kept by the run from file to file so that room
// for a table of thousands of rows is made once.
FileOutcome EvaluateFile(const std::string& given, const Options& options, bool csvHeader, Directories& directories,
                         std::string& output);

}  // namespace rlx::batch
