#pragma once
#include <string>

#include "program/program.h"

namespace rlx::batch {

// A file --format=mtx --write writes for the program, through the emulated DOS as the report file
// is written: baseName + extension, replaced whole, in the report unit's steps and with its
// failures (the open at the Disk File notice's step, the writing at the rows', the close at the
// end's), each a channels::RuntimeFailure as the report file's would be.
void WriteThroughDos(program::Program& program, const std::string& text, const std::string& extension);

}  // namespace rlx::batch
