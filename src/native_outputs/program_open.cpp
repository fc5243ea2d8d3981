#include "native_outputs/program_open.h"

#include <memory>
#include <optional>
#include <vector>

#include "dos_names/dos_names.h"
#include "dos_names/dos_path.h"
#include "failure_lines/failure_line.h"
#include "failure_lines/failure_table.h"
#include "native_outputs/output_file.h"

namespace rlx::native_outputs {
namespace {

constexpr failure_lines::CodeLocation kOpenStep{0x1000, 0x0020};

[[noreturn]] void Fail(int failureNumber) {
  throw OutputFailure(failure_lines::FailureLine(failureNumber, kOpenStep));
}

std::string WithoutTrailingBlanks(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// The program opens its file name with at most three characters after the first point, as the
// blank-filled names of its file list are meant.
std::string NameToOpen(const std::string& fileName) {
  std::string name = fileName;
  if (const size_t point = name.find('.'); point != std::string::npos && name.size() > point + 4) name.resize(point + 4);
  return WithoutTrailingBlanks(std::move(name));
}

std::string BaseNameOf(const std::string& fileName) {
  const size_t point = fileName.find('.');
  return point != std::string::npos ? fileName.substr(0, point) : NameToOpen(fileName);
}

void FailOnHostError(host::FileError error) {
  if (error != host::FileError::None) Fail(failure_lines::FailureOfHostError(error));
}

// A name the folder's names do not give a disk file of its own (not listed, another case, no DOS
// name, a printer's), handed to the DOS as the program hands it: its input channel refuses the
// console and the printer; the DOS refuses a name too long or with a directory part, opens the
// printer for its names (which reads as empty), and otherwise opens the listed file the name
// stands for, or fails "File not found".
// A folder that could not be listed (names null) fails the lookup with the listing's host error.
ProgramOpen OpenByTheDosRules(dos_names::FolderNames* names, host::FileError listingError, host::FileSystem& folder,
                              const std::string& hostName, const std::string& fileName) {
  const std::string name = NameToOpen(fileName);
  if (dos_names::SameDosName(name, "SCRN:") || dos_names::SameDosName(name, "LPT1:")) {
    Fail(failure_lines::failure::kPathFileAccessError);
  }
  if (name.size() > dos_names::kMaxPathLength) Fail(failure_lines::failure::kPathNotFound);
  const bool printer = dos_names::IsPrinterName(name);
  const std::string shortened = dos_names::ShortenName(name);
  if (!printer) {
    if (dos_names::HasDirectoryPart(name)) Fail(failure_lines::failure::kPathNotFound);
    if (shortened.empty()) Fail(failure_lines::failure::kFileNotFound);
  }
  ProgramOpen opened{std::string(), BaseNameOf(fileName), std::string()};
  // The DOS's naming goes on from one lookup to the next: the file to open, then the file the
  // name means, then the definition file beside it.
  // The printer is opened without a lookup.
  std::vector<std::string> lookups{fileName, opened.baseName + ".DEF"};
  if (!printer) lookups.insert(lookups.begin(), shortened);
  if (names == nullptr) {
    if (!printer) FailOnHostError(listingError);
    opened.hostFile = hostName;
    return opened;
  }
  const std::vector<std::optional<std::string>> files = names->HostFilesOf(hostName, lookups);
  if (!printer) {
    if (!files[0]) Fail(failure_lines::failure::kFileNotFound);
    std::unique_ptr<host::HostFile> file;
    FailOnHostError(folder.OpenRead(*files[0], file));
  }
  opened.hostFile = files[files.size() - 2].value_or(hostName);
  opened.definitionFile = files.back().value_or(std::string());
  return opened;
}

}  // namespace

ProgramOpen OpenAsTheProgram(dos_names::FolderNames& names, host::FileSystem& folder, const std::string& hostName) {
  const std::optional<std::string> dosName = names.DosNameOf(hostName);
  if (!dosName || dos_names::SameDosName(*dosName, "PRN") || dos_names::SameDosName(*dosName, "LPT1")) {
    return OpenByTheDosRules(&names, host::FileError::None, folder, hostName, dosName.value_or(hostName));
  }
  std::unique_ptr<host::HostFile> file;
  FailOnHostError(folder.OpenRead(hostName, file));
  ProgramOpen opened{hostName, dosName->substr(0, dosName->find('.')), std::string()};
  opened.definitionFile = names.HostFileBeside(hostName, opened.baseName + ".DEF").value_or(std::string());
  return opened;
}

ProgramOpen OpenInAnUnlistedFolder(host::FileSystem& folder, const std::string& hostName, host::FileError listingError) {
  return OpenByTheDosRules(nullptr, listingError, folder, hostName, hostName);
}

}  // namespace rlx::native_outputs
