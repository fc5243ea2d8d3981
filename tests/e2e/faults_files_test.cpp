// Weight and definition files that real machines produce: gone or changed between the listing
// and the open, unreadable, a directory, garbage, endless lines. Each ends in a clear failure
// report (or, where a file simply is not there, in a report without it), never in a crash, a
// hang or unbounded memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "journey.h"
#include "pty_session.h"
#include "host_test_support/under_ci.h"

namespace rlx::e2e {
namespace {
namespace fs = std::filesystem;

// Far below what a program holding a whole file of these sizes would need.
constexpr long kMemoryBoundKiB = 200 * 1024;

// A file of `size` bytes: `text` repeated from the start up to `written` bytes, the rest a hole,
// which reads as NUL bytes and takes no room on the disk.
void WriteSparse(const fs::path& path, char text, off_t written, off_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string block(1 << 16, text);
  for (off_t done = 0; done < written;) {
    const auto chunk = static_cast<size_t>(std::min<off_t>(written - done, static_cast<off_t>(block.size())));
    ASSERT_EQ(write(fd, block.data(), chunk), static_cast<ssize_t>(chunk));
    done += static_cast<off_t>(chunk);
  }
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

// Garbage as a corrupted copy gives it: control bytes, high bytes, stray CRs and LFs, no blanks.
std::string Garbage() {
  std::string bytes;
  unsigned value = 12345;
  for (int i = 0; i < 4096; ++i) {
    value = value * 1103515245u + 12345u;
    auto byte = static_cast<char>((value >> 16) & 0xFF);
    if (byte == ' ' || byte == 26) byte = '\x7F';  // no blank to split on, no end-of-file mark
    bytes += byte;
  }
  return bytes;
}

// Ends the run from the failure report and checks that the program stayed small.
void LeaveFailureReport(PtySession& session) {
  session.Type("x");
  EXPECT_EQ(session.WaitForExit(), 0);
  ASSERT_TRUE(session.PeakResidentKiB().has_value());
  EXPECT_LT(*session.PeakResidentKiB(), kMemoryBoundKiB);
}

// ---------------------------------------------------------------------------------------------
// The chosen weight file changed between the listing and the open.

struct VanishCase {
  const char* name;
  void (*change)(const fs::path& file);
  const char* message;
  const char* location;
  bool needsPermissionBits = false;
};
void PrintTo(const VanishCase& c, std::ostream* os) { *os << c.name; }

const VanishCase kVanished[] = {
    {"Deleted", [](const fs::path& file) { fs::remove(file); }, "File not found", "1000:0020"},
    {"ReplacedByADirectory",
     [](const fs::path& file) {
       fs::remove(file);
       fs::create_directory(file);
     },
     "Path/File access error", "1000:0020"},
    {"ReplacedByADanglingLink",
     [](const fs::path& file) {
       fs::remove(file);
       fs::create_symlink("nowhere.mtx", file);
     },
     "File not found", "1000:0020"},
    {"ReplacedByANamedPipe",  // opening it for reading would wait for a writer for ever
     [](const fs::path& file) {
       fs::remove(file);
       mkfifo(file.c_str(), 0644);
     },
     "File not found", "1000:0020"},
    {"ReadPermissionTaken", [](const fs::path& file) { chmod(file.c_str(), 0); }, "Path/File access error",
     "1000:0020", true},
    {"ReadFails",  // the open succeeds, the first read meets an I/O error
     [](const fs::path& file) {
       fs::remove(file);
       fs::create_symlink("/proc/self/mem", file);
     },
     "Device I/O error", "1200:0001"},
};

class VanishedWeightFileTest : public ::testing::TestWithParam<VanishCase> {};

TEST_P(VanishedWeightFileTest, ReportsTheFailureOfTheOpen) {
  if (GetParam().needsPermissionBits && !PermissionBitsBind()) {
    RLX_SKIP_OUTSIDE_CI("permission bits do not bind the program here (root that cannot drop its capabilities)");
  }
  TempDirectory directory;
  directory.Write("sample.mtx", kSampleNetwork);
  PtySession::Options options;
  options.permissionsBind = true;
  PtySession session(directory.path(), options);
  ReachFileSelection(session);
  ASSERT_TRUE(session.WaitForText(10, 8, "sample.mtx")) << session.Screen();
  GetParam().change(directory.path() / "sample.mtx");
  session.Type(keys::kEnter);

  EXPECT_TRUE(FailureShown(session, GetParam().message, GetParam().location)) << session.Screen();
  LeaveFailureReport(session);
}

INSTANTIATE_TEST_SUITE_P(Changes, VanishedWeightFileTest, ::testing::ValuesIn(kVanished),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// ---------------------------------------------------------------------------------------------
// Weight files whose contents are not a network at all.

struct ContentsCase {
  const char* name;
  void (*write)(const fs::path& file);
  const char* message;
  const char* location;
};
void PrintTo(const ContentsCase& c, std::ostream* os) { *os << c.name; }

const ContentsCase kContents[] = {
    {"BinaryGarbage",
     [](const fs::path& file) {
       std::ofstream(file, std::ios::binary) << Garbage();
     },
     "Illegal function call", "1200:0002"},
    // NULs are dropped by the line reader: the file is one empty line without blanks.
    {"NulBytesOnly", [](const fs::path& file) { WriteSparse(file, 'x', 0, off_t{1} << 20); }, "Illegal function call",
     "1200:0002"},
    // The line runs past the longest text after 32,767 characters; the rest is never read, and a
    // reader that held the whole file would need a gibibyte.
    {"OneGibibyteWithoutALineEnd",
     [](const fs::path& file) { WriteSparse(file, 'x', off_t{1} << 16, off_t{1} << 30); }, "Out of string space",
     "1200:0001"},
};

class WeightFileContentsTest : public ::testing::TestWithParam<ContentsCase> {};

TEST_P(WeightFileContentsTest, FailsClearlyWithinBoundedMemory) {
  TempDirectory directory;
  GetParam().write(directory.path() / "broken.mtx");
  PtySession session(directory.path());
  ChooseFirstWeightFile(session);
  EXPECT_TRUE(FailureShown(session, GetParam().message, GetParam().location)) << session.Screen();
  LeaveFailureReport(session);
}

INSTANTIATE_TEST_SUITE_P(Contents, WeightFileContentsTest, ::testing::ValuesIn(kContents),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// ---------------------------------------------------------------------------------------------
// Definition files beside a good weight file. One that the directory search does not find as a
// file (a directory, a link to nothing) means a report without names; one that is found but
// cannot be read, or that never comes to its minimum line, ends the run.

struct DefinitionCase {
  const char* name;
  void (*make)(const fs::path& file);
  const char* message;  // nullptr: the report goes without names
  const char* location;
  bool needsPermissionBits = false;
};
void PrintTo(const DefinitionCase& c, std::ostream* os) { *os << c.name; }

const DefinitionCase kDefinitions[] = {
    {"ADirectory", [](const fs::path& file) { fs::create_directory(file); }, nullptr, nullptr},
    {"ADanglingLink", [](const fs::path& file) { fs::create_symlink("nowhere.DEF", file); }, nullptr, nullptr},
    {"NoReadPermission",
     [](const fs::path& file) {
       std::ofstream(file, std::ios::binary) << "SepalLen\r\nsetosa\r\nminimum\r\n";
       chmod(file.c_str(), 0);
     },
     "Path/File access error", "1400:0002", true},
    {"BinaryGarbage", [](const fs::path& file) { std::ofstream(file, std::ios::binary) << Garbage(); },
     "Input past end of file", "1400:0003"},
    {"OneGibibyteWithoutALineEnd",
     [](const fs::path& file) { WriteSparse(file, 'x', off_t{1} << 16, off_t{1} << 30); }, "Out of string space",
     "1400:0003"},
};

class DefinitionFileTest : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(DefinitionFileTest, GivesAReportWithoutNamesOrAClearFailure) {
  const DefinitionCase& definition = GetParam();
  if (definition.needsPermissionBits && !PermissionBitsBind()) {
    RLX_SKIP_OUTSIDE_CI("permission bits do not bind the program here (root that cannot drop its capabilities)");
  }
  TempDirectory directory;
  directory.Write("sample.mtx", kSampleNetwork);
  definition.make(directory.path() / "sample.DEF");
  PtySession::Options options;
  options.permissionsBind = true;
  PtySession session(directory.path(), options);
  ChooseFirstWeightFile(session);

  if (definition.message != nullptr) {
    EXPECT_TRUE(FailureShown(session, definition.message, definition.location)) << session.Screen();
    LeaveFailureReport(session);
    return;
  }
  ChooseDestination(session, 1);
  EXPECT_TRUE(session.WaitForText(4, 1, "          OUT#1 ")) << session.Screen();
  EXPECT_TRUE(session.WaitForText(5, 1, "Input: 1     12 ")) << session.Screen();
  EXPECT_TRUE(session.WaitForText(6, 1, "Input: 2      8 ")) << session.Screen();
  session.Type(keys::kEnter);
  EXPECT_TRUE(FileSelectionShown(session)) << session.Screen();
}

INSTANTIATE_TEST_SUITE_P(Definitions, DefinitionFileTest, ::testing::ValuesIn(kDefinitions),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace rlx::e2e
