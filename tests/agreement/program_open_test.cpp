// The native opener against the program's own open step on the emulated PC, as the batch opened
// every file before: for every name of a folder of awkward names, and for every host fault of
// the open, the same host file, DOS base name and definition file, or the same failure line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/host_file_dos_name.h"
#include "dos_names/folder_names.h"
#include "program/cycle.h"
#include "program/definition_file.h"
#include "native_outputs/output_file.h"
#include "native_outputs/program_open.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "real/real_file_system.h"
#include "channels/channels.h"
#include "pc_test_support/test_machine.h"

namespace rlx::agreement {
namespace {

using host::FileError;

struct Opened {
  std::string failure;
  std::string hostFile, baseName, definitionFile;
  bool operator==(const Opened&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Opened& o) {
  return os << "{" << o.failure << "|" << o.hostFile << "|" << o.baseName << "|" << o.definitionFile << "}";
}

// A folder of names that a newcomer's folder may hold: another letter case, long names, several
// dots, blanks, non-ASCII bytes, * and ?, hidden files, a directory, aliases that compete, names
// that look like aliases, device names and a name as long as the host allows.
const std::vector<std::string> kFolder = {
    "NAMED.mtx", "named.MTX", "Named.def", "network_a.mtx", "network_b.mtx", "Network_A.DEF", "network_b.def",
    "network_c.mtx.bak", "a.b.c.mtx", "a.b.c.DEF", "my net.mtx", "MY NET.DEF", "r\xC3\xA9seau.mtx", "r\xC3\xA9seau.def",
    "x*y.mtx", "what?.mtx", ".hidden.mtx", ".mtx", "NET~1.mtx", "NETWOR~1.mtx", "NETWOR~2.DEF", "model.onnx",
    "model.csv", "model_long.onnx", "model_longer.onnx", "prn", "LPT1.mtx", "net", "net.x.y.z", "iris.npz",
    "IRIS.names", std::string(250, 'n') + ".mtx", "trailing.", "two..dots.mtx", "UPPER.MTX", "upper.def"};
const std::vector<std::string> kDirectories = {"dir.mtx", "NETWORK_D.mtx"};

void Fill(fakes::MemoryFileSystem& files) {
  for (const std::string& name : kFolder) files.AddFile(name, "weights");
  for (const std::string& name : kDirectories) files.AddDirectory(name);
}

// The open step of the program on `machine`, as the batch opened every file before: the DOS name
// handed to the DOS ahead of the open, then the host files it opens for that name and for the
// definition file's.
Opened OpenOnThePc(pc::Machine& machine, const std::string& hostName, const std::function<void()>& beforeTheOpen) {
  program::Program program(machine);
  program.channels.Install();
  Opened opened;
  try {
    pc::Dos& dos = machine.dos();
    program.fileName = batch::DosNameOfHostFile(dos, hostName).value_or(hostName);
    beforeTheOpen();
    program::OpenNetworkFile(program);
    program.channels.CloseAll();
    opened.hostFile = batch::HostFileOfDosName(dos, program.fileName).value_or(hostName);
    opened.baseName = program.baseName;
    opened.definitionFile = batch::HostFileOfDosName(dos, program::DefinitionFileName(program)).value_or("");
  } catch (const channels::RuntimeFailure& failure) {
    program.channels.AbandonAll();
    opened = Opened{program::FailureReportLine(program, failure.number()), "", "", ""};
  }
  program.channels.Restore();
  return opened;
}

Opened ThroughThePc(const std::string& hostName, std::optional<FileError> openFault) {
  fakes::TestMachine test;
  Fill(test.files);
  return OpenOnThePc(test.machine, hostName, [&] {
    if (openFault) test.files.FailNext(fakes::MemoryFileSystem::Operation::OpenRead, *openFault);
  });
}

// The folder's names as a batch run makes them from the folder's listing.
dos_names::FolderNames NamesOf(host::FileSystem& folder) {
  host::DirectoryListing listing;
  EXPECT_EQ(folder.List(listing), FileError::None);
  std::vector<dos_names::FolderNames::Listed> entries;
  for (size_t at = 0; at < listing.size(); ++at) entries.push_back({std::string(listing.Name(at)), listing.IsDirectory(at)});
  return dos_names::FolderNames(std::move(entries));
}

Opened NativelyOpened(dos_names::FolderNames& names, host::FileSystem& folder, const std::string& hostName) {
  try {
    const native_outputs::ProgramOpen opened = native_outputs::OpenAsTheProgram(names, folder, hostName);
    return Opened{"", opened.hostFile, opened.baseName, opened.definitionFile};
  } catch (const native_outputs::OutputFailure& failure) {
    return Opened{failure.what(), "", "", ""};
  }
}

Opened Natively(const std::string& hostName, std::optional<FileError> openFault) {
  fakes::MemoryFileSystem files;
  Fill(files);
  dos_names::FolderNames names = NamesOf(files);
  // The folder's other files opened first, as a run of many files opens them.
  for (const std::string& other : kFolder) {
    if (other != hostName) NativelyOpened(names, files, other);
  }
  if (openFault) files.FailNext(fakes::MemoryFileSystem::Operation::OpenRead, *openFault);
  return NativelyOpened(names, files, hostName);
}

// Names given on the command line that the folder's listing does not hold as given: another
// case of a listed file or directory, aliases and derived names given as such, device names,
// names the DOS refuses (too long, a drive or directory part, blank) and names no file answers.
const std::vector<std::string> kNotListed = {
    "missing.mtx", "named.mtx", "NAMED.MTX", "network_A.mtx", "NETWORK_A.MTX", "Network_A.mtx", "NETWOR~1.MTX",
    "netwOR~2.def", "NETWOR~9.MTX", "NET~1.MTX", "network_b.DEF", "NETWORK_C.MTX.BAK", "A.B.C.MTX", "a.b.c.def",
    "MY NET.mtx", "my net.MTX   ", "R\xC3\xA9SEAU.MTX", "X*Y.MTX", "*.mtx", "WHAT?.MTX", ".HIDDEN.MTX", ".MTX",
    "DIR.MTX", "network_d.MTX", "MODEL.ONNX", "Model_Long.onnx", "PRN", "Prn.mtx", "prn:", "prn  ", "lpt1", "LPT1:",
    "lpt1.MTX", "SCRN:", "scrn", "con", "NET", "NET.X.Y.Z", "IRIS.NPZ", "iris.NAMES", "TRAILING.", "TRAILING",
    "TWO..DOTS.MTX", "upper.mtx", "UPPER.DEF", "a:named.mtx", "back\\slash.mtx", "   ", ".", "..",
    std::string(250, 'N') + ".MTX", std::string(60, 'n') + ".mtx", std::string(65, 'n'), std::string(300, 'n') + ".mtx"};

TEST(ProgramOpenAgreementTest, EveryNameOfTheFolderOpensAsTheProgramOpensIt) {
  std::vector<std::string> given = kFolder;
  given.insert(given.end(), kDirectories.begin(), kDirectories.end());
  for (const std::string& name : given) EXPECT_EQ(Natively(name, std::nullopt), ThroughThePc(name, std::nullopt)) << name;
}

TEST(ProgramOpenAgreementTest, NamesTheFolderDoesNotHoldOpenAsTheProgramOpensThem) {
  for (const std::string& name : kNotListed) EXPECT_EQ(Natively(name, std::nullopt), ThroughThePc(name, std::nullopt)) << name;
}

TEST(ProgramOpenAgreementTest, EveryHostFaultOfTheOpenIsWordedAsTheProgramWordsIt) {
  for (FileError error : {FileError::NotFound, FileError::BadPath, FileError::NoDescriptors, FileError::NotPermitted,
                          FileError::NoSpace, FileError::ReadOnlyMedium, FileError::NoMedium, FileError::ReadFailed,
                          FileError::WriteFailed, FileError::Busy, FileError::Failed}) {
    for (const std::string name : {"NAMED.mtx", "network_b.mtx", "named.mtx", "NETWORK_A.MTX", "prn"}) {
      EXPECT_EQ(Natively(name, error), ThroughThePc(name, error)) << name << " " << static_cast<int>(error);
    }
  }
}

// A folder whose listing fails: the DOS meets the failure again when it looks the name up.
TEST(ProgramOpenAgreementTest, AFolderThatCannotBeListedFailsAsTheProgramFailsIt) {
  for (FileError error : {FileError::NotFound, FileError::NotPermitted, FileError::NoMedium, FileError::ReadFailed}) {
    for (const std::string& name : std::vector<std::string>{"NAMED.mtx", "named.mtx", "prn", "LPT1:", "scrn:", "a:b.mtx", std::string(70, 'n')}) {
      fakes::MemoryFileSystem files;
      Fill(files);
      Opened natively;
      try {
        const native_outputs::ProgramOpen opened = native_outputs::OpenInAnUnlistedFolder(files, name, error);
        natively = Opened{"", opened.hostFile, opened.baseName, opened.definitionFile};
      } catch (const native_outputs::OutputFailure& failure) {
        natively = Opened{failure.what(), "", "", ""};
      }
      fakes::TestMachine test;
      Fill(test.files);
      test.files.FailNext(fakes::MemoryFileSystem::Operation::List, error, 1000);
      EXPECT_EQ(natively, OpenOnThePc(test.machine, name, [] {})) << name << " " << static_cast<int>(error);
    }
  }
}

// The cases of the full-screen program's fault table for a weight file that changed between the
// listing and the open, on the real disk: the native opener, whose folder was listed before the
// change, against a fresh emulated PC that lists the folder after it, as the batch opened each
// file before.
struct VanishCase {
  const char* name;
  void (*change)(const std::filesystem::path& file);
};

const VanishCase kVanished[] = {
    {"Deleted", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
    {"ReplacedByADirectory",
     [](const std::filesystem::path& file) {
       std::filesystem::remove(file);
       std::filesystem::create_directory(file);
     }},
    {"ReplacedByADanglingLink",
     [](const std::filesystem::path& file) {
       std::filesystem::remove(file);
       std::filesystem::create_symlink("nowhere.mtx", file);
     }},
    {"ReplacedByANamedPipe",
     [](const std::filesystem::path& file) {
       std::filesystem::remove(file);
       ::mkfifo(file.c_str(), 0644);
     }},
    {"ReplacedByADevice",
     [](const std::filesystem::path& file) {
       std::filesystem::remove(file);
       std::filesystem::create_symlink("/dev/null", file);
     }},
    {"Unchanged", [](const std::filesystem::path&) {}},
};

TEST(ProgramOpenAgreementTest, AFileChangedSinceTheListingFailsAsTheProgramFailsIt) {
  for (const VanishCase& vanish : kVanished) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("rlx-open-" + std::to_string(::getpid()) + "-" + vanish.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "sample.mtx") << "weights";
    std::ofstream(folder / "sample.def") << "names";
    real::RealFileSystem native(folder.string());
    dos_names::FolderNames names = NamesOf(native);
    vanish.change(folder / "sample.mtx");
    const Opened natively = NativelyOpened(names, native, "sample.mtx");
    real::RealFileSystem disk(folder.string());
    fakes::TestMachine fakes;
    pc::Machine machine(pc::HostServices{fakes.keys, fakes.display, disk, fakes.printer, fakes.clock, fakes.speaker});
    const Opened throughThePc = OpenOnThePc(machine, "sample.mtx", [] {});
    EXPECT_EQ(natively, throughThePc) << vanish.name;
    std::filesystem::remove_all(folder);
  }
}

// On the real disk, whose listing leaves out what is not a file or a directory: each name given,
// listed or not, opens as on a fresh emulated PC over the same folder.
TEST(ProgramOpenAgreementTest, NamesOnTheDiskOpenAsTheProgramOpensThem) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("rlx-open-given-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "sample.mtx") << "weights";
  std::ofstream(folder / "SAMPLE.def") << "names";
  std::ofstream(folder / "network_long.mtx") << "weights";
  std::filesystem::create_directory(folder / "sub.mtx");
  ASSERT_EQ(::mkfifo((folder / "pipe.mtx").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/null", folder / "device.mtx");
  std::filesystem::create_symlink("nowhere.mtx", folder / "dangling.mtx");
  std::filesystem::create_symlink("sample.mtx", folder / "linked.mtx");
  real::RealFileSystem disk(folder.string());
  dos_names::FolderNames names = NamesOf(disk);
  const std::vector<std::string> given = {
      "sample.mtx", "Sample.MTX", "SAMPLE.MTX", "network_long.mtx", "NETWORK_LONG.MTX", "NETWOR~1.MTX", "sub.mtx",
      "SUB.MTX", "pipe.mtx", "PIPE.MTX", "device.mtx", "dangling.mtx", "linked.mtx", "LINKED.MTX", "missing.mtx",
      "sample.def", std::string(300, 'n') + ".mtx"};
  for (const std::string& name : given) {
    real::RealFileSystem fresh(folder.string());
    fakes::TestMachine fakes;
    pc::Machine machine(pc::HostServices{fakes.keys, fakes.display, fresh, fakes.printer, fakes.clock, fakes.speaker});
    EXPECT_EQ(NativelyOpened(names, disk, name), OpenOnThePc(machine, name, [] {})) << name;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace rlx::agreement
