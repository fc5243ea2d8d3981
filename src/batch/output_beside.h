#pragma once
#include <string>

#include "evaluator/program.h"
#include "host/file_system.h"

namespace rlx::batch {

// An output of the batch written beside the network file, in the report unit's steps and with
// its failures: the open at the Disk File notice's step, the writing at the rows', the close at
// the end's, each failure a runtime::RuntimeFailure as the report file's would be.

// Through the emulated DOS, as the report file is written: baseName + extension, replaced whole.
void WriteThroughDos(evaluator::Program& program, const std::string& text, const std::string& extension);

// By the host, under a host name the DOS could not hold (an extension of more than three
// characters), replaced whole.
void WriteBesideDos(evaluator::Program& program, host::FileSystem& disk, const std::string& hostName,
                    const std::string& text);

}  // namespace rlx::batch
