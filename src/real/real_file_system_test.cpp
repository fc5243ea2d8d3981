#include "real/real_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

#include "host_test_support/under_ci.h"
#include "host_test_support/without_permission_override.h"


namespace rlx::real {
namespace {

namespace fs = std::filesystem;

// Reads until a call succeeds with no bytes, which is how Read tells the end: "upper" arrives as 3
// bytes, then 2, then 0. Setting `got` to 0 on each turn also ends the loop when a failing Read
// leaves it untouched.
std::string ReadAll(host::HostFile& file) {
  std::string text;
  uint8_t buffer[3];  // smaller than the files, so reading goes on across calls
  for (;;) {
    size_t got = 0;
    EXPECT_EQ(file.Read(buffer, got), host::FileError::None);
    if (got == 0) return text;
    text.append(reinterpret_cast<const char*>(buffer), got);
  }
}

host::FileError WriteText(host::HostFile& file, std::string_view text) {
  return file.Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// One temporary directory holding upper-, lower- and mixed-case names, a long name, a hidden
// file, a directory, a read-only file and a pipe.
class RealFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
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
    ASSERT_EQ(chmod((dir_ / "RO.TXT").c_str(), 0444), 0);
    // A mode unlike the usual default for new files, so that the replacement test can tell a mode
    // carried over from one newly given.
    ASSERT_EQ(chmod((dir_ / "lower.mtx").c_str(), 0640), 0);
    // Nobody opens the other end, so a plain blocking open of this pipe for reading would hang the
    // test.
    ASSERT_EQ(mkfifo((dir_ / "pipe.mtx").c_str(), 0644), 0);
    struct tm when {};
    // tm_year counts from 1900 and tm_mon from 0, so 94 and 6 mean July 1994; StatusOfOneName
    // expects 1994, 7, 15.
    when.tm_year = 94, when.tm_mon = 6, when.tm_mday = 15, when.tm_hour = 13, when.tm_min = 45, when.tm_sec = 30;
    // A negative value lets mktime find out whether summer time applies, so the hour stays 13 in
    // whatever zone the test runs.
    when.tm_isdst = -1;
    const struct timespec times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
    // Has to come after the Put of this file, as writing the contents would move the modification
    // time to now.
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "UPPER.MTX").c_str(), times, 0), 0);
  }
  void TearDown() override {
    // One test takes away write permission on the directory; without it back, remove_all could not
    // delete the entries.
    chmod(dir_.c_str(), 0755);
    fs::remove_all(dir_);
  }

  // The stream is a temporary that closes at the end of the statement, so the contents are in the
  // file before the next step looks at it. An existing file is overwritten.
  void Put(const std::string& name, const std::string& contents) { std::ofstream(dir_ / name) << contents; }
  std::string Get(const std::string& name) {
    std::ifstream in(dir_ / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Sees every entry, hidden files and the pipe included, so it also shows leftovers that List
  // might not report.
  std::set<std::string> HostNames() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }
  mode_t Mode(const std::string& name) {
    struct stat status {};
    stat((dir_ / name).c_str(), &status);
    // Keeps the permission bits and drops the file type. If stat fails, the zeroed structure gives
    // 0.
    return status.st_mode & 07777;
  }

  fs::path dir_;
};

TEST_F(RealFileSystemTest, ListsRegularFilesAndDirectoriesByTheirHostNames) {
  RealFileSystem files(dir_.string());
  host::DirectoryListing listing;
  ASSERT_EQ(files.List(listing), host::FileError::None);
  std::set<std::pair<std::string, bool>> got;
  // A set, because the order in which a directory gives its entries is not fixed.
  for (size_t i = 0; i < listing.size(); ++i) got.insert({std::string(listing.Name(i)), listing.IsDirectory(i)});
  const std::set<std::pair<std::string, bool>> expected = {
      {"UPPER.MTX", false}, {"lower.mtx", false}, {"MiXed.Mtx", false}, {"a long name.mtx", false},
      {".hidden.mtx", false}, {"RO.TXT", false}, {"SUBDIR.MTX", true},  // the pipe is left out
  };
  EXPECT_EQ(got, expected);
}

// The sizes are the lengths of what SetUp wrote: "upper" is 5 bytes and "read only" is 9. A name
// in the wrong case is NotFound, whereas one that leads out of the directory is BadPath.
TEST_F(RealFileSystemTest, StatusOfOneName) {
  RealFileSystem files(dir_.string());
  const struct {
    const char* name;
    host::FileError error;
    bool directory, readOnly;
    uint32_t size;
  } kCases[] = {
      {"UPPER.MTX", host::FileError::None, false, false, 5}, {"RO.TXT", host::FileError::None, false, true, 9},
      {"SUBDIR.MTX", host::FileError::None, true, false, 0}, {"upper.mtx", host::FileError::NotFound, false, false, 0},
      {"pipe.mtx", host::FileError::NotFound, false, false, 0}, {"../UPPER.MTX", host::FileError::BadPath, false, false, 0},
  };
  for (const auto& c : kCases) {
    host::FileStatus status;
    ASSERT_EQ(files.Status(c.name, status), c.error) << c.name;
    if (c.error != host::FileError::None) continue;
    EXPECT_EQ(status.directory, c.directory) << c.name;
    EXPECT_EQ(status.readOnly, c.readOnly) << c.name;
    // A directory's size depends on the file system, so only files are compared.
    if (!c.directory) {
      EXPECT_EQ(status.size, c.size) << c.name;
    }
  }
  host::FileStatus upper;
  ASSERT_EQ(files.Status("UPPER.MTX", upper), host::FileError::None);
  EXPECT_EQ(std::tie(upper.modified.year, upper.modified.month, upper.modified.day), std::make_tuple(1994, 7, 15));
  EXPECT_EQ(std::tie(upper.modified.hour, upper.modified.minute, upper.modified.second), std::make_tuple(13, 45, 30));
}

TEST_F(RealFileSystemTest, StampChangesWithTheDirectoryAndSettles) {
  RealFileSystem files(dir_.string());
  host::DirectoryStamp fresh;
  ASSERT_EQ(files.Stamp(fresh), host::FileError::None);
  EXPECT_FALSE(fresh.settled);  // just made: a change now might not move its times
  // An unsettled stamp differs even from itself, so comparing stamps can never show an unchanged
  // directory while a change could still go unnoticed.
  EXPECT_NE(fresh, fresh);
  const struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir_.c_str(), old, 0), 0);
  host::DirectoryStamp settled, again;
  ASSERT_EQ(files.Stamp(settled), host::FileError::None);
  ASSERT_EQ(files.Stamp(again), host::FileError::None);
  // utimensat moved the change time to now; wait it out as a user's directory would be.
  if (!settled.settled) {
    // Long enough for the change time, which cannot be set by hand, to lie far enough in the past
    // for the stamp to settle.
    usleep(150'000);
    ASSERT_EQ(files.Stamp(settled), host::FileError::None);
    ASSERT_EQ(files.Stamp(again), host::FileError::None);
  }
  // Also proves that both stamps are settled, as an unsettled one equals nothing.
  EXPECT_EQ(settled, again);
  // A new entry moves the directory's modification time away from the old one set above.
  Put("NEW.MTX", "n");
  host::DirectoryStamp changed;
  ASSERT_EQ(files.Stamp(changed), host::FileError::None);
  EXPECT_NE(changed, settled);
}

TEST_F(RealFileSystemTest, OpensExactHostNamesOnly) {
  RealFileSystem files(dir_.string());
  const struct {
    const char* name;
    host::FileError error;
    const char* contents;
  } kCases[] = {
      {"UPPER.MTX", host::FileError::None, "upper"},
      {"a long name.mtx", host::FileError::None, "long"},
      {".hidden.mtx", host::FileError::None, "hidden"},
      {"RO.TXT", host::FileError::None, "read only"},
      {"upper.mtx", host::FileError::NotFound, ""},
      {"MISSING.MTX", host::FileError::NotFound, ""},
      {"SUBDIR.MTX", host::FileError::NotPermitted, ""},
      {"../UPPER.MTX", host::FileError::BadPath, ""},
      {"SUBDIR.MTX/X", host::FileError::BadPath, ""},
      {"/etc/passwd", host::FileError::BadPath, ""},
      {"", host::FileError::BadPath, ""},
  };
  for (const auto& c : kCases) {
    std::unique_ptr<host::HostFile> file;
    ASSERT_EQ(files.OpenRead(c.name, file), c.error) << c.name;
    if (c.error != host::FileError::None) {
      EXPECT_EQ(file, nullptr);
      continue;
    }
    EXPECT_EQ(ReadAll(*file), c.contents) << c.name;
    EXPECT_EQ(WriteText(*file, "x"), host::FileError::NotPermitted);
  }
  // A pipe never blocks the open, and is not found, as no listing holds it; a directory is a name
  // of the wrong kind.
  std::unique_ptr<host::HostFile> pipe;
  EXPECT_EQ(files.OpenRead("pipe.mtx", pipe), host::FileError::NotFound);
  EXPECT_EQ(files.OpenRead("SUBDIR.MTX", pipe), host::FileError::NotPermitted);
}

TEST_F(RealFileSystemTest, ReplacementTakesThePlaceOnlyOnCommit) {
  RealFileSystem files(dir_.string());
  const std::set<std::string> before = HostNames();
  std::unique_ptr<host::HostFile> file;
  ASSERT_EQ(files.CreateReplace("lower.mtx", file), host::FileError::None);
  ASSERT_EQ(WriteText(*file, "new contents"), host::FileError::None);
  // The bytes written so far must not show under the name; a reader still gets the old contents.
  EXPECT_EQ(Get("lower.mtx"), "lower");
  const std::set<std::string> during = HostNames();
  ASSERT_LE(during.size(), before.size() + 1);  // none at all where the file system has nameless files
  for (const std::string& name : during) {
    if (!before.contains(name)) {
      EXPECT_EQ(name.front(), '.') << "the new file is not hidden: " << name;
    }
  }

  ASSERT_EQ(file->Commit(), host::FileError::None);
  EXPECT_EQ(Get("lower.mtx"), "new contents");
  // The replacement is a new file, so the 0640 of the old one has to be carried over to it.
  EXPECT_EQ(Mode("lower.mtx"), 0640u);
  // Dropped before the names are compared, so that anything its destructor does or leaves behind
  // is counted too.
  file.reset();
  EXPECT_EQ(HostNames(), before);
}

TEST_F(RealFileSystemTest, NewFileGetsTheNameAsGiven) {
  RealFileSystem files(dir_.string());
  std::unique_ptr<host::HostFile> file;
  ASSERT_EQ(files.CreateReplace("Report.Rlx", file), host::FileError::None);
  ASSERT_EQ(WriteText(*file, "report"), host::FileError::None);
  // Until Commit, a new name does not exist at all, not even as an empty file.
  EXPECT_FALSE(fs::exists(dir_ / "Report.Rlx"));
  ASSERT_EQ(file->Commit(), host::FileError::None);
  EXPECT_EQ(file->Commit(), host::FileError::None);  // once is enough
  EXPECT_EQ(Get("Report.Rlx"), "report");
}

TEST_F(RealFileSystemTest, UncommittedFileLeavesEverythingAsItWas) {
  RealFileSystem files(dir_.string());
  const std::set<std::string> before = HostNames();
  // One name that exists and one that does not: the first must keep its old contents, the second
  // must not appear. Each file is dropped at the end of its turn without a Commit.
  for (const char* name : {"UPPER.MTX", "BRANDNEW.RLX"}) {
    std::unique_ptr<host::HostFile> file;
    ASSERT_EQ(files.CreateReplace(name, file), host::FileError::None);
    ASSERT_EQ(WriteText(*file, "half a report"), host::FileError::None);
  }
  EXPECT_EQ(HostNames(), before);
  EXPECT_EQ(Get("UPPER.MTX"), "upper");
}

TEST_F(RealFileSystemTest, RefusesWhatCannotBeReplaced) {
  RealFileSystem files(dir_.string());
  const struct {
    const char* name;
    host::FileError error;
  } kCases[] = {
      {"RO.TXT", host::FileError::NotPermitted},          // read-only, even for a user who could write it
      {"SUBDIR.MTX", host::FileError::NotPermitted},
      {"../ESCAPE.RLX", host::FileError::BadPath},
      {"/tmp/ESCAPE.RLX", host::FileError::BadPath},
  };
  const std::set<std::string> before = HostNames();
  for (const auto& c : kCases) {
    std::unique_ptr<host::HostFile> file;
    EXPECT_EQ(files.CreateReplace(c.name, file), c.error) << c.name;
    EXPECT_EQ(file, nullptr);
  }
  // The refusal comes from CreateReplace itself, and it must not leave a temporary file behind.
  EXPECT_EQ(HostNames(), before);
  EXPECT_EQ(Get("RO.TXT"), "read only");
}

TEST_F(RealFileSystemTest, UnwritableDirectoryIsNotPermitted) {
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  // Each name's error, one bit a name: set where it is not NotPermitted.
  const std::optional<int> wrong = rlx::fakes::RunWithoutPermissionOverride([this] {
    RealFileSystem files(dir_.string());
    std::unique_ptr<host::HostFile> file;
    int bits = 0;
    if (files.CreateReplace("UPPER.MTX", file) != host::FileError::NotPermitted) bits |= 1;
    if (files.CreateReplace("NEW.RLX", file) != host::FileError::NotPermitted) bits |= 2;
    return bits;
  });
  if (!wrong) RLX_SKIP_OUTSIDE_CI("the capabilities that pass permission bits cannot be dropped here");
  EXPECT_EQ(*wrong, 0) << "1: replacing UPPER.MTX was not refused; 2: creating NEW.RLX was not refused";
}

TEST_F(RealFileSystemTest, MissingDirectoryIsBadPath) {
  // Constructing on a missing directory reports nothing; the error comes with each call.
  RealFileSystem files((dir_ / "GONE").string());
  host::DirectoryListing listing;
  EXPECT_EQ(files.List(listing), host::FileError::BadPath);
  host::DirectoryStamp stamp;
  EXPECT_EQ(files.Stamp(stamp), host::FileError::BadPath);
  std::unique_ptr<host::HostFile> file;
  EXPECT_NE(files.OpenRead("UPPER.MTX", file), host::FileError::None);
}

// The stamp's local time agrees with the C library's in zones with summer time, with offsets of
// half and quarter hours and with half-hour changes, on both sides of every change.
TEST_F(RealFileSystemTest, ModificationTimesAreLocalTimesInEveryZone) {
  for (const char* zone : {"UTC0", "Europe/Berlin", "America/St_Johns", "Asia/Kathmandu", "Australia/Lord_Howe"}) {
    // Each zone on a thread of its own, as each thread keeps the offset it converted last.
    std::thread([&] {
      // The environment is shared by all threads, so the join at the end of each turn matters: it
      // keeps two zones from being in force at once.
      setenv("TZ", zone, 1);
      // localtime_r need not read TZ by itself, so the C library is told of the new zone here.
      tzset();
      RealFileSystem files(dir_.string());
      // Around the changes of 2026 (March, April, October, November), every 7 minutes for a day.
      for (const time_t start : {time_t{1774656000}, time_t{1775260800}, time_t{1792972800}, time_t{1793491200},
                                 time_t{-86'400 * 365}}) {
        // The step is 433 seconds, about 200 times a day, and shifts the seconds by 13 each time,
        // so they vary too. The last start is 1 January 1969, where times are negative and
        // rounding toward zero would give wrong fields.
        for (time_t t = start; t < start + 86'400; t += 7 * 60 + 13) {
          const struct timespec times[2] = {{t, 0}, {t, 0}};
          // A failed ASSERT here leaves only the lambda: this zone ends, and the next one is still
          // tried.
          ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "UPPER.MTX").c_str(), times, 0), 0);
          host::FileStatus status;
          ASSERT_EQ(files.Status("UPPER.MTX", status), host::FileError::None);
          struct tm expected {};
          localtime_r(&t, &expected);
          const host::DateTime& got = status.modified;
          ASSERT_EQ(std::tie(got.year, got.month, got.day, got.hour, got.minute, got.second),
                    std::make_tuple(expected.tm_year + 1900, expected.tm_mon + 1, expected.tm_mday, expected.tm_hour,
                                    expected.tm_min, expected.tm_sec))
              << zone << " at " << t;
        }
      }
    }).join();
  }
  // The setting outlives the threads, so it is taken out before other tests convert times.
  unsetenv("TZ");
  tzset();
}

// Zero stands for "not ours". The rejected names are near misses: no process number, no hyphen, no
// number after it, something after the ending, no leading dot, letters for the process number, and
// process 0.
TEST(TemporaryNameTest, OwnerIsReadBackOnlyFromOurNames) {
  EXPECT_EQ(TemporaryOwner(TemporaryName(4242, 7)), 4242);
  for (const char* name : {".~rlx.tmp", ".~rlx-1.tmp", ".~rlx12.tmp", ".~rlx12-.tmp", ".~rlx12-3.tmpx", "~rlx12-3.tmp",
                           ".~rlxab-3.tmp", ".~rlx0-1.tmp"}) {
    EXPECT_EQ(TemporaryOwner(name), 0) << name;
  }
}

TEST_F(RealFileSystemTest, TemporaryOfAGoneProcessIsRemovedAtTheNextSave) {
  // A child that exits at once leaves a pid that no process holds.
  const pid_t child = fork();
  // _exit leaves without running the exit handlers and buffered output the child inherited from
  // the test program.
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  // Until it is waited for, an ended child still holds its pid and would count as alive.
  waitpid(child, nullptr, 0);
  const std::string gone = TemporaryName(child, 1);
  // The parent of the test program is still running, so its temporary must be kept.
  const std::string alive = TemporaryName(getppid(), 1);
  Put(gone, "left behind");
  Put(alive, "still being written");
  RealFileSystem files(dir_.string());
  host::DirectoryListing listing;
  ASSERT_EQ(files.List(listing), host::FileError::None);
  EXPECT_TRUE(fs::exists(dir_ / gone));  // listing alone removes nothing
  std::unique_ptr<host::HostFile> file;
  // Starting a save is what clears up, even when the save is for another name.
  ASSERT_EQ(files.CreateReplace("NEW.RLX", file), host::FileError::None);
  EXPECT_FALSE(fs::exists(dir_ / gone));
  EXPECT_TRUE(fs::exists(dir_ / alive));
}

TEST_F(RealFileSystemTest, CommitFailureLeavesTheOldFileAndNoTemporary) {
  RealFileSystem files(dir_.string());
  const std::set<std::string> before = HostNames();
  std::unique_ptr<host::HostFile> file;
  ASSERT_EQ(files.CreateReplace("UPPER.MTX", file), host::FileError::None);
  ASSERT_EQ(WriteText(*file, "new"), host::FileError::None);
  // The target turned into a non-empty directory: the rename cannot take its place.
  fs::remove(dir_ / "UPPER.MTX");
  // The switch comes after CreateReplace, which would refuse a directory straight away; this way
  // the failure happens in Commit.
  fs::create_directory(dir_ / "UPPER.MTX");
  Put("UPPER.MTX/inside", "x");
  EXPECT_EQ(file->Commit(), host::FileError::Failed);
  file.reset();
  // Only top-level names are compared, so UPPER.MTX counts as present although it is now a
  // directory; a leftover temporary would be an extra name.
  EXPECT_EQ(HostNames(), before);
}

}  // namespace
}  // namespace rlx::real
