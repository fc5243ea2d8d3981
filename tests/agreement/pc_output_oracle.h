#pragma once
#include <string>

#include "program/program.h"
#include "host/file_system.h"

namespace rlx::agreement {

// The JSON file as the batch wrote it before the native outputs had a writer of their own, kept
// as the oracle the native writer is held to: by the host, under a name the DOS could not hold,
// replaced whole, in the report unit's steps (the open at the Disk File notice's, the writing at
// the rows', the commit at the end's), each failure a channels::RuntimeFailure as the report
// file's would be.
void WriteBesideDos(program::Program& program, host::FileSystem& disk, const std::string& hostName,
                    const std::string& text);

}  // namespace rlx::agreement
