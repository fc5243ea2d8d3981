#include "native_outputs/program_open.h"

#include <memory>

#include "dos_names/dos_names.h"
#include "failure_lines/failure_line.h"
#include "native_outputs/output_file.h"

namespace rlx::native_outputs {

std::optional<ProgramOpen> OpenAsTheProgram(dos_names::FolderNames& names, host::FileSystem& folder,
                                            const std::string& hostName) {
  const std::optional<std::string> dosName = names.DosNameOf(hostName);
  if (!dosName || dos_names::SameDosName(*dosName, "PRN") || dos_names::SameDosName(*dosName, "LPT1")) {
    return std::nullopt;
  }
  std::unique_ptr<host::HostFile> file;
  if (const host::FileError error = folder.OpenRead(hostName, file); error != host::FileError::None) {
    constexpr failure_lines::CodeLocation kOpenStep{0x1000, 0x0020};
    throw OutputFailure(failure_lines::FailureLine(failure_lines::FailureOfHostError(error), kOpenStep));
  }
  ProgramOpen opened{hostName, dosName->substr(0, dosName->find('.')), std::string()};
  opened.definitionFile = names.HostFileBeside(hostName, opened.baseName + ".DEF").value_or(std::string());
  return opened;
}

}  // namespace rlx::native_outputs
