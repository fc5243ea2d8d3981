#pragma once
#include <string>
#include <string_view>

#include "native/network.h"
#include "native/text_lines.h"

namespace rlx::native {

// The names of a network definition file, on the program's rule: the first line that contains
// "minimum" (in these lower-case letters) ends the reading; the line right before it holds the
// output names and the one before that the input names, as 8-character fields (name k from
// character 8(k-1)+1; a field past the line's end is empty). A missing name line gives empty
// names. Lines end as the native weight reader takes them (CR LF, CR or LF) and may be of any
// length. Fills network.inputNames and network.outputNames, one per input and output of
// network.sizes, as they are shown: each byte as its code page 437 glyph in UTF-8, trailing
// blanks trimmed. Throws ReadFailure when no line contains "minimum".
void ReadDefinitionNames(ByteSource& source, Network& network);
void ReadDefinitionNamesFile(const std::string& path, Network& network);

// A name as it is shown: trailing blanks trimmed, every byte as its glyph, in UTF-8.
std::string ShownName(std::string_view name);

}  // namespace rlx::native
