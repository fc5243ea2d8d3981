#pragma once
#include <string>

#include "dos_names/folder_names.h"
#include "host/file_system.h"

namespace rlx::native_outputs {

// A network file as the program opens it: the host file, its DOS base name (the stamp's, and the
// base of the outputs written beside it), and the host file of its definition file, BASE.DEF
// (empty when the folder holds none).
struct ProgramOpen {
  std::string hostFile;
  std::string baseName;
  std::string definitionFile;
};

// Opens the file `hostName` of `folder`, a name given on the command line, as the program's open
// step does (1000:0020), with no emulated PC: named the DOS way from the folder's names and
// opened for reading and closed again, a failure worded as the program words it (OutputFailure).
// A name the folder's names do not give a disk file of its own (one not listed, as another case
// of a listed name, a name with no DOS name, a printer's name) goes as the program hands it to
// the DOS, whose rules (dos_names/dos_path.h) look it up case-blind among the folder's names:
// its host file is then the one that name reaches, or the given name where it reaches none.
ProgramOpen OpenAsTheProgram(dos_names::FolderNames& names, host::FileSystem& folder, const std::string& hostName);

// The same in a folder whose listing failed with `listingError`, which the DOS meets again when
// it looks the name up: a name it would look up fails with it; a printer's name opens.
ProgramOpen OpenInAnUnlistedFolder(host::FileSystem& folder, const std::string& hostName, host::FileError listingError);

}  // namespace rlx::native_outputs
