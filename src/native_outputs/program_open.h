#pragma once
#include <optional>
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

// Opens the listed file `hostName` of `folder` as the program's open step does (1000:0020): named
// the DOS way from the folder's names, opened for reading and closed again, a failure worded as
// the program words it (OutputFailure). nullopt for a name the folder's names do not hold, or
// one the DOS would not open as a disk file (PRN, LPT1): the emulated DOS's path rules say what
// those open.
std::optional<ProgramOpen> OpenAsTheProgram(dos_names::FolderNames& names, host::FileSystem& folder,
                                            const std::string& hostName);

}  // namespace rlx::native_outputs
