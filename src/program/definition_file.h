#pragma once
#include <string>
#include <string_view>

#include "program/program.h"

namespace rlx::program {

// Name k (from 1) of a name line: at most 8 characters from column 8(k-1)+1, blanks kept.
std::string_view NameField(std::string_view line, int k);

// Sets haveNames by whether baseName + ".DEF" exists. When it does, reads it through channel 1
// up to its first line containing "minimum" (exact case), closes all files, and takes inputNames
// from the second line before that one and outputNames from the line right before it. A file
// without such a line fails with "Input past end of file"; one that cannot be opened, with
// the open's failure. The name arrays must exist.
void ReadNames(Program& program);

// The definition file of the network read: baseName + ".DEF".
std::string DefinitionFileName(const Program& program);

}  // namespace rlx::program
