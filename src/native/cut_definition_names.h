#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace rlx::native {

// The code page 437 byte nearest to a character, for a name the full-screen program shows:
// the character itself where the code page has it (from 20h up: the bytes below are line ends
// and the file's end to the program's line reader, so their screen symbols are not written),
// else the nearest ASCII (a letter without its accent, a plain dash or quote, a blank for a
// control character), else "?". 0 for a combining mark, which is dropped.
char NearestCp437(char32_t character);

// A UTF-8 name as a definition file can hold it: in code page 437 and cut to eight characters.
std::string DefinitionName(std::string_view name);

// The names of one definition file, each at most eight code page 437 characters.
struct DefinitionNames {
  std::vector<std::string> inputNames, outputNames;
  std::vector<std::string> warnings;  // one for each name that had to be altered
};

// The definition file's names for the network's: each cut by DefinitionName, then altered where
// the program would not show it as itself, with a warning naming the input or output, its name
// and what is written instead:
// - names written alike (trailing blanks aside), whether the same as given or cut to the same
//   eight characters, all end in ~1, ~2, ... instead, the number the first that no other name of
//   its line has ("mean concavity" and "mean concave points" are "mean c~1" and "mean c~2", two
//   names "x" are "x~1" and "x~2"); only blank names given alike, which the network lacks, stay;
// - a name line holding "minimum", even across two names, would be taken for the line that ends
//   the names, so its "m" there is written "M".
DefinitionNames NamesForDefinitionFile(const std::vector<std::string>& inputNames,
                                       const std::vector<std::string>& outputNames);

}  // namespace rlx::native
