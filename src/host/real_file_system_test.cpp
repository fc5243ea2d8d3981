/*
 * Runs RealFileSystem against a real temporary directory that SetUp fills anew for each test and
 * TearDown removes. The tests go through the DOS-facing calls and then look at the directory
 * directly with the standard library, so that what the class reports is compared with what is on
 * disk. Comparing the set of host names before and after a call shows whether a temporary file was
 * left behind. The listing is also compared with that of MemoryFileSystem, to keep the two naming
 * schemes in step.
 */
#include "host/real_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

#include "testing/memory_file_system.h"

namespace rlx::host {
namespace {

namespace fs = std::filesystem;

// Reads until a call delivers nothing: "upper" arrives as 3 bytes, then 2, then 0. Since got
// restarts at 0, a failed read that delivers nothing also ends the loop.
std::string ReadAll(HostFile& file) {
  std::string text;
  uint8_t buffer[3];  // smaller than the files, so reading goes on across calls
  for (;;) {
    size_t got = 0;
    EXPECT_EQ(file.Read(buffer, got), FileError::None);
    if (got == 0) return text;
    text.append(reinterpret_cast<const char*>(buffer), got);
  }
}

FileError WriteText(HostFile& file, std::string_view text) {
  return file.Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// One temporary directory holding upper-, lower- and mixed-case names, a long name, a hidden
// file, a directory, a read-only file and a pipe.
class RealFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/rlx-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    Put("UPPER.MTX", "upper");
    Put("lower.mtx", "lower");
    Put("MiXed.Mtx", "mixed");
    Put("a long name.mtx", "long");
    Put(".hidden.mtx", "hidden");
    Put("RO.TXT", "read only");
    fs::create_directory(dir_ / "SUBDIR.MTX");
    // The permissions change only after the contents are written. The 0640 below differs from the
    // 0644 given to new files, so a test can tell whether a replacement kept its target's mode.
    ASSERT_EQ(chmod((dir_ / "RO.TXT").c_str(), 0444), 0);
    ASSERT_EQ(chmod((dir_ / "lower.mtx").c_str(), 0640), 0);
    ASSERT_EQ(mkfifo((dir_ / "pipe.mtx").c_str(), 0644), 0);
    struct tm when {};
    when.tm_year = 94, when.tm_mon = 6, when.tm_mday = 15, when.tm_hour = 13, when.tm_min = 45, when.tm_sec = 30;
    // Lets mktime work out whether daylight saving time applies, so the local time reads 13:45:30
    // in whatever zone the test runs.
    when.tm_isdst = -1;
    const struct timespec times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "UPPER.MTX").c_str(), times, 0), 0);
  }
  void TearDown() override {
    // A test may have taken away the directory's write permission, without which its entries could
    // not be removed.
    chmod(dir_.c_str(), 0755);
    fs::remove_all(dir_);
  }

  // The stream is a temporary that closes at the end of the statement, so the contents are in the
  // file when Put returns.
  void Put(const std::string& name, const std::string& contents) { std::ofstream(dir_ / name) << contents; }
  std::string Get(const std::string& name) {
    std::ifstream in(dir_ / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Includes hidden names, which is what makes a leftover temporary file visible to the tests.
  std::set<std::string> HostNames() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }
  mode_t Mode(const std::string& name) {
    struct stat status {};
    stat((dir_ / name).c_str(), &status);
    return status.st_mode & 07777;
  }

  fs::path dir_;
};

using Listed = std::tuple<std::string, bool, bool, bool, uint32_t>;  // name, directory, hidden, read-only, size

// A set, because directory order is up to the host.
std::set<Listed> Summary(const std::vector<DirEntry>& entries) {
  std::set<Listed> result;
  for (const DirEntry& e : entries) result.insert({e.dosName, e.directory, e.hidden, e.readOnly, e.size});
  return result;
}

TEST_F(RealFileSystemTest, ListsWhatDosMaySee) {
  RealFileSystem files(dir_.string());
  std::vector<DirEntry> entries;
  ASSERT_EQ(files.List(entries), FileError::None);
  const std::set<Listed> expected = {
      {"UPPER.MTX", false, false, false, 5},   {"lower.mtx", false, false, false, 5},
      {"MiXed.Mtx", false, false, false, 5},   {"ALONGN~1.MTX", false, false, false, 4},
      {"HIDDEN~1.MTX", false, true, false, 6}, {"RO.TXT", false, false, true, 9},
      {"SUBDIR.MTX", true, false, false, 0},
  };
  // A directory's size is whatever the host says; it plays no part.
  std::set<Listed> got;
  for (auto [name, directory, hidden, readOnly, size] : Summary(entries)) {
    got.insert({name, directory, hidden, readOnly, directory ? 0u : size});
  }
  EXPECT_EQ(got, expected);
  // Only UPPER.MTX was given a fixed time; the other entries carry the time of the test run.
  for (const DirEntry& e : entries) {
    if (e.dosName != "UPPER.MTX") continue;
    EXPECT_EQ(std::tie(e.modified.year, e.modified.month, e.modified.day), std::make_tuple(1994, 7, 15));
    EXPECT_EQ(std::tie(e.modified.hour, e.modified.minute, e.modified.second), std::make_tuple(13, 45, 30));
  }

  // The in-memory stand-in names the same directory the same way.
  testing::MemoryFileSystem memory;
  // Contents are empty since only names are compared. The pipe is not added, so the sets match
  // only if the real listing leaves it out.
  for (const char* name : {"UPPER.MTX", "lower.mtx", "MiXed.Mtx", "a long name.mtx", ".hidden.mtx", "RO.TXT"}) {
    memory.AddFile(name, "");
  }
  memory.AddDirectory("SUBDIR.MTX");
  std::vector<DirEntry> memoryEntries;
  ASSERT_EQ(memory.List(memoryEntries), FileError::None);
  std::set<std::string> realNames, memoryNames;
  for (const DirEntry& e : entries) realNames.insert(e.dosName);
  for (const DirEntry& e : memoryEntries) memoryNames.insert(e.dosName);
  EXPECT_EQ(memoryNames, realNames);
}

TEST_F(RealFileSystemTest, OpensByDosNameOnly) {
  RealFileSystem files(dir_.string());
  // Lookup ignores case and accepts the generated short names. The pipe is FileNotFound because
  // the listing never offers it, whereas the directory is listed and refused only once opened.
  // Names with a separator are turned away before any lookup.
  const struct {
    const char* name;
    FileError error;
    const char* contents;
  } kCases[] = {
      {"upper.mtx", FileError::None, "upper"},
      {"LOWER.MTX", FileError::None, "lower"},
      {"mixed.MTX", FileError::None, "mixed"},
      {"alongn~1.mtx", FileError::None, "long"},
      {"HIDDEN~1.MTX", FileError::None, "hidden"},
      {"RO.TXT", FileError::None, "read only"},
      {"MISSING.MTX", FileError::FileNotFound, ""},
      {"pipe.mtx", FileError::FileNotFound, ""},
      {"SUBDIR.MTX", FileError::AccessDenied, ""},
      {"../UPPER.MTX", FileError::PathNotFound, ""},
      {"SUBDIR.MTX/X", FileError::PathNotFound, ""},
      {"/etc/passwd", FileError::PathNotFound, ""},
      {"", FileError::PathNotFound, ""},
  };
  for (const auto& c : kCases) {
    std::unique_ptr<HostFile> file;
    ASSERT_EQ(files.OpenRead(c.name, file), c.error) << c.name;
    if (c.error != FileError::None) {
      EXPECT_EQ(file, nullptr);
      continue;
    }
    EXPECT_EQ(ReadAll(*file), c.contents) << c.name;
    EXPECT_EQ(WriteText(*file, "x"), FileError::AccessDenied);
  }
}

TEST_F(RealFileSystemTest, ReplacementTakesThePlaceOnlyOnCommit) {
  RealFileSystem files(dir_.string());
  const std::set<std::string> before = HostNames();
  std::unique_ptr<HostFile> file;
  // Spelled differently from lower.mtx on purpose: the name must resolve to the existing file, so
  // the only additional entry during writing is the temporary one.
  ASSERT_EQ(files.CreateReplace("Lower.MTX", file), FileError::None);
  ASSERT_EQ(WriteText(*file, "new contents"), FileError::None);
  EXPECT_EQ(Get("lower.mtx"), "lower");
  const std::set<std::string> during = HostNames();
  ASSERT_EQ(during.size(), before.size() + 1);
  for (const std::string& name : during) {
    if (!before.contains(name)) {
      EXPECT_EQ(name.front(), '.') << "the new file is not hidden: " << name;
    }
  }

  ASSERT_EQ(file->Commit(), FileError::None);
  EXPECT_EQ(Get("lower.mtx"), "new contents");
  EXPECT_EQ(Mode("lower.mtx"), 0640u);
  // Destroying a committed file must remove nothing, and the names must be back to the original
  // set.
  file.reset();
  EXPECT_EQ(HostNames(), before);
}

TEST_F(RealFileSystemTest, NewFileGetsTheNameAsGiven) {
  RealFileSystem files(dir_.string());
  std::unique_ptr<HostFile> file;
  ASSERT_EQ(files.CreateReplace("Report.Rlx", file), FileError::None);
  ASSERT_EQ(WriteText(*file, "report"), FileError::None);
  EXPECT_FALSE(fs::exists(dir_ / "Report.Rlx"));
  ASSERT_EQ(file->Commit(), FileError::None);
  EXPECT_EQ(file->Commit(), FileError::None);  // once is enough
  EXPECT_EQ(Get("Report.Rlx"), "report");
}

TEST_F(RealFileSystemTest, UncommittedFileLeavesEverythingAsItWas) {
  RealFileSystem files(dir_.string());
  const std::set<std::string> before = HostNames();
  // One existing and one new name. Each file is destroyed uncommitted at the end of its round,
  // which has to remove its temporary file.
  for (const char* name : {"UPPER.MTX", "BRANDNEW.RLX"}) {
    std::unique_ptr<HostFile> file;
    ASSERT_EQ(files.CreateReplace(name, file), FileError::None);
    ASSERT_EQ(WriteText(*file, "half a report"), FileError::None);
  }
  EXPECT_EQ(HostNames(), before);
  EXPECT_EQ(Get("UPPER.MTX"), "upper");
}

TEST_F(RealFileSystemTest, RefusesWhatCannotBeReplaced) {
  RealFileSystem files(dir_.string());
  // The new names fail on a character DOS does not allow, on a base name of 11 characters where 8
  // is the limit, or on a separator.
  const struct {
    const char* name;
    FileError error;
  } kCases[] = {
      {"ro.txt", FileError::AccessDenied},          // read-only, even for a user who could write it
      {"SUBDIR.MTX", FileError::AccessDenied},
      {"BAD+NAME.RLX", FileError::PathNotFound},     // a new name must be a DOS name
      {"TOOLONGNAME.RLX", FileError::PathNotFound},
      {"../ESCAPE.RLX", FileError::PathNotFound},
      {"/tmp/ESCAPE.RLX", FileError::PathNotFound},
  };
  const std::set<std::string> before = HostNames();
  for (const auto& c : kCases) {
    std::unique_ptr<HostFile> file;
    EXPECT_EQ(files.CreateReplace(c.name, file), c.error) << c.name;
    EXPECT_EQ(file, nullptr);
  }
  // A refusal must leave no temporary file behind either.
  EXPECT_EQ(HostNames(), before);
  EXPECT_EQ(Get("RO.TXT"), "read only");
}

TEST_F(RealFileSystemTest, UnwritableDirectoryIsAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write any directory";
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  RealFileSystem files(dir_.string());
  std::unique_ptr<HostFile> file;
  // UPPER.MTX itself is writable and the directory can still be listed, so the refusal comes from
  // creating the temporary file beside it.
  EXPECT_EQ(files.CreateReplace("UPPER.MTX", file), FileError::AccessDenied);
  EXPECT_EQ(files.CreateReplace("NEW.RLX", file), FileError::AccessDenied);
}

TEST_F(RealFileSystemTest, MissingDirectoryIsPathNotFound) {
  RealFileSystem files((dir_ / "GONE").string());
  std::vector<DirEntry> entries;
  // A missing directory is PathNotFound, although the errno table turns the same ENOENT into
  // FileNotFound; ReadListing makes the distinction.
  EXPECT_EQ(files.List(entries), FileError::PathNotFound);
  std::unique_ptr<HostFile> file;
  EXPECT_EQ(files.OpenRead("UPPER.MTX", file), FileError::PathNotFound);
}

}  // namespace
}  // namespace rlx::host
