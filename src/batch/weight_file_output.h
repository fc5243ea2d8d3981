#pragma once
#include <string>
#include <vector>

#include "native_outputs/options.h"
#include "program/program.h"
#include "native/network.h"

namespace rlx::batch {

// --format=mtx: the network as the weight file (and, with names, the definition file) that the
// full-screen program opens. To standard output the weight file alone, left in `output`; with
// --write both files beside the network file under its DOS base name, replaced whole, except
// that the network file itself is never replaced (a failure). What the writing had to alter
// goes into `warnings`. `program`: the PC the files are written through, needed only with --write. Throws the writer's refusals (std::runtime_error: the program's limit
// texts, a weight no column can hold) and the report unit's write failures.
void WriteClassicFiles(program::Program* program, const std::string& sourceHostName, const native::Network& network,
                       const native_outputs::Options& options, std::string& output, std::vector<std::string>& warnings);

}  // namespace rlx::batch
