#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"
#include "native/network.h"

namespace rlx::native {

// The names of a network's inputs and outputs for any kind of network file: a UTF-8 text beside
// it, its base name + ".names", whose first RFC 4180 record holds the input names and whose
// second holds the output names. Further records are not read.
struct NamesFile {
  std::vector<std::string> inputNames, outputNames;
  bool hasOutputRecord = false;  // a file of one record has no output names at all
};

// The records of a names file. A byte-order mark at the start is skipped; records end at CR LF
// or LF; a field in double quotes may hold commas and doubled quotes; a quote inside an unquoted
// field, or after a closing quote, is kept as it stands. Names are kept as written, duplicates
// and leading blanks included, except that trailing blanks are trimmed, as every name is shown.
// Throws ReadFailure, naming the line and byte, for text that is not UTF-8 (a name shown with
// replacement characters would be a name nobody wrote) and for a name that holds a control
// character (C0, DEL or C1: a line end within quotes, a lone CR, a tab, ESC), which would reach
// a terminal, a picture or a definition file as commands or broken lines; and for a quoted field
// that is never closed.
NamesFile ParseNamesFile(std::string_view contents);

// Gives the network the names, or throws ReadFailure naming both counts when the file lacks
// its output record or its counts differ from the network's inputs and outputs.
void ApplyNames(const NamesFile& names, Network& network);

// The names file of a network file of this directory, as the definition file of a weight file
// is found: the network's host base (what precedes its last point, or the whole name without
// one) with ".names", in any case of its ASCII letters, so "Iris.onnx" finds "iris.NAMES";
// that very name is preferred, then the first such name in byte order. None for a base that is
// empty or only points, or when the directory cannot be listed (as a definition file is then
// not found either).
std::optional<std::string> FindNamesFile(host::FileSystem& directory, std::string_view networkHostName);

// Finds the names file beside the network file, reads it whole and gives the network its names.
// False, and the network left as it is, when there is none. Throws ReadFailure, its message
// naming the names file, when it cannot be read or does not fit the network.
bool TakeNamesFileBeside(host::FileSystem& directory, std::string_view networkHostName, Network& network);

// The same, for a caller that keeps the directory's names itself: `sameIgnoringCase` lists the
// files (not directories) of the directory whose names equal `NamesFileName(networkHostName)`
// ignoring ASCII case, and the one FindNamesFile would choose is read.
std::optional<std::string> NamesFileName(std::string_view networkHostName);
bool TakeNamesFileAmong(host::FileSystem& directory, const std::vector<std::string_view>& sameIgnoringCase,
                        std::string_view wanted, Network& network);

}  // namespace rlx::native
