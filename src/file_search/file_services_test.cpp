#include "file_search/file_services.h"

#include <gtest/gtest.h>

#include <functional>

#include "pc/bios_data.h"
#include "pc/find_record.h"
#include "pc_test_support/test_machine.h"

namespace rlx::file_search {
namespace {

using host::FileError;
using Operation = fakes::MemoryFileSystem::Operation;
using Names = std::vector<std::string>;

// A machine whose INT 24h vector holds a handler of the program's own before every service:
// it must never be called by a service, and must be back in place after it.
class FileServicesTest : public ::testing::Test {
 protected:
  FileServicesTest() {
    previousHandler = dos().InstallRoutine([this](const pc::CriticalError&) {
      ++previousHandlerCalls;
      return pc::CriticalAction::Fail;
    });
    dos().SetVector(pc::bios::kCriticalErrorVector, previousHandler);
  }

  pc::Dos& dos() { return t.machine.dos(); }

  void TearDown() override {
    EXPECT_EQ(dos().GetVector(pc::bios::kCriticalErrorVector), previousHandler);
    EXPECT_EQ(previousHandlerCalls, 0);
  }

  // A name list as the file selection prepares it: the pattern, then 12 blanks each.
  static Names NameList(const std::string& pattern, size_t count) {
    Names list(count + 1, std::string(12, ' '));
    list[0] = pattern;
    return list;
  }

  fakes::TestMachine t;
  FileServices services{t.machine};
  pc::FarPtr previousHandler;
  int previousHandlerCalls = 0;
};

TEST_F(FileServicesTest, FileExists) {
  t.files.AddFile("TINY.DEF", "names");
  t.files.AddDirectory("ONLYDIR.DEF");
  t.files.AddFile(".hid.def", "");
  t.files.AddFile("RO.DEF", "", /*readOnly=*/true);
  t.files.AddFile("lower.def", "");
  const struct {
    std::string name;
    int16_t result;
  } kCases[] = {
      {"TINY.DEF", -1},    {"tiny.def", -1},         {"ONLYDIR.DEF", 0}, {"HID~1.DEF", -1},
      {"RO.DEF", -1},      {"LOWER.DEF", -1},        {"*.DEF", -1},      {"MISSING.DEF", 0},
      {"", 0},             {std::string(65, 'T'), 0}, {"SUB\\TINY.DEF", 0}, {"TINY", 0},
      {"TINY.DEF ", -1},   // DOS pads names with blanks itself
  };
  for (const auto& c : kCases) EXPECT_EQ(services.FileExists(c.name), c.result) << c.name;
}

TEST_F(FileServicesTest, FileCount) {
  for (const char* name : {"A.MTX", "b.mtx", ".hidden.mtx", "NOTES.TXT", "AAAAAAAA.MTX"}) t.files.AddFile(name, "");
  t.files.AddFile("LOCKED.MTX", "", /*readOnly=*/true);
  t.files.AddDirectory("DIR.MTX");
  const struct {
    std::string pattern;
    int16_t count;
  } kCases[] = {
      {"*.mtx", 5},                          // hidden and read-only counted, the directory not
      {"*.MTX", 5},
      {"?.mtx", 2},
      {"*.XYZ", 0},
      {"", 0},
      {std::string(60, 'A') + ".MTX", 1},    // 64 characters are searched
      {std::string(61, 'A') + ".MTX", 0},    // 65 are not
      {"NOWHERE\\*.MTX", 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(services.FileCount(c.pattern), c.count) << c.pattern;
}

TEST_F(FileServicesTest, ReadFileNamesInDirectoryOrderAsStored) {
  t.files.AddFile("zeta.mtx", "");
  t.files.AddFile("LONGNAME.MTX", "");
  t.files.AddFile("Mixed.Mtx", "");
  t.files.AddFile("a long name.mtx", "");
  Names list = NameList("*.mtx", 4);
  services.ReadFileNames(list);
  EXPECT_EQ(list, (Names{"*.mtx", "zeta.mtx    ", "LONGNAME.MTX", "Mixed.Mtx   ", "ALONGN~1.MTX"}));
}

TEST_F(FileServicesTest, ReadFileNamesRespectsTheElements) {
  for (const char* name : {"ONE.MTX", "TWO.MTX", "THREE.MTX"}) t.files.AddFile(name, "");
  const struct {
    const char* what;
    Names list;
    Names expected;
  } kCases[] = {
      {"longer element keeps its tail",
       {"*.MTX", "123456789012345", "            ", "            "},
       {"*.MTX", "ONE.MTX     345", "TWO.MTX     ", "THREE.MTX   "}},
      {"short element stops the reading",
       {"*.MTX", "            ", "short", "            "},
       {"*.MTX", "ONE.MTX     ", "short", "            "}},
      {"fewer elements than files: nothing beyond the last",
       {"*.MTX", "            "},
       {"*.MTX", "ONE.MTX     "}},
      {"more elements than files", {"*.MTX", "            ", "            ", "            ", "xxxxxxxxxxxx"},
       {"*.MTX", "ONE.MTX     ", "TWO.MTX     ", "THREE.MTX   ", "xxxxxxxxxxxx"}},
      {"no match", {"*.XYZ", "            "}, {"*.XYZ", "            "}},
      {"empty pattern", {"", "            "}, {"", "            "}},
      {"pattern too long", {std::string(65, '*'), "            "}, {std::string(65, '*'), "            "}},
  };
  for (const auto& c : kCases) {
    Names list = c.list;
    services.ReadFileNames(std::span<std::string>(list));
    EXPECT_EQ(list, c.expected) << c.what;
  }
  Names onlySpecification = {"*.MTX"};
  services.ReadFileNames(onlySpecification);
  EXPECT_EQ(onlySpecification, Names{"*.MTX"});
}

// Critical errors while a service reads the directory: the empty result, no prompt, and the
// previous handler back afterwards (checked in TearDown). Only find first reaches the host here:
// find next goes on in the listing find first took.
TEST_F(FileServicesTest, CriticalErrorsGiveTheEmptyResult) {
  for (const char* name : {"ONE.MTX", "TWO.MTX", "THREE.MTX"}) t.files.AddFile(name, "");
  for (const FileError error : {FileError::NoMedium, FileError::ReadOnlyMedium, FileError::ReadFailed,
                                FileError::Failed}) {
    const std::string label = "error " + std::to_string(static_cast<int>(error));
    t.files.FailNext(Operation::Stamp, error);
    EXPECT_EQ(services.FileCount("*.MTX"), 0) << label;
    EXPECT_EQ(dos().GetVector(pc::bios::kCriticalErrorVector), previousHandler) << label;

    t.files.FailNext(Operation::Stamp, error);
    Names list = NameList("*.MTX", 3);
    services.ReadFileNames(list);
    EXPECT_EQ(list, (Names{"*.MTX", "            ", "            ", "            "})) << label;
    EXPECT_EQ(dos().GetVector(pc::bios::kCriticalErrorVector), previousHandler) << label;

    t.files.FailNext(Operation::Stamp, error);
    EXPECT_EQ(services.FileExists("*.MTX"), 0) << label;

    // Nothing of the failure lingers: the next service finds every file.
    EXPECT_EQ(services.FileCount("*.MTX"), 3) << label;
  }
}

TEST_F(FileServicesTest, FailedSearchIsNotCritical) {
  t.files.AddFile("ONE.MTX", "");
  t.files.FailNext(Operation::Stamp, FileError::BadPath, 3);
  EXPECT_EQ(services.FileExists("ONE.MTX"), 0);
  EXPECT_EQ(services.FileCount("*.MTX"), 0);
  Names list = NameList("*.MTX", 1);
  services.ReadFileNames(list);
  EXPECT_EQ(list, NameList("*.MTX", 1));
  EXPECT_EQ(services.FileCount("*.MTX"), 1);
}

TEST_F(FileServicesTest, FindRecordIsTheToolkitsOwn) {
  t.files.AddFile("ONE.MTX", "");
  EXPECT_EQ(services.FileExists("ONE.MTX"), -1);
  EXPECT_EQ(dos().DiskTransferAddress(), FileServices::kFindData);
  EXPECT_EQ(t.machine.memory().Read8(FileServices::kFindData.segment,
                                     static_cast<uint16_t>(FileServices::kFindData.offset + pc::find_record::kName)),
            'O');
}

// A directory of more files than a 16-bit count can hold.
class CrowdedDirectory : public host::FileSystem {
 public:
  FileError Stamp(host::DirectoryStamp& stamp) override {
    stamp = host::DirectoryStamp{1, 1, 1, 1, true};
    return FileError::None;
  }
  FileError List(host::DirectoryListing& listing) override {
    listing.Clear();
    for (int i = 0; i < 40000; ++i) listing.Add("F" + std::to_string(i) + ".MTX", false);
    return FileError::None;
  }
  FileError Status(std::string_view, host::FileStatus& status) override {
    status = host::FileStatus{};
    return FileError::None;
  }
  FileError OpenRead(std::string_view, std::unique_ptr<host::HostFile>&) override { return FileError::NotFound; }
  FileError CreateReplace(std::string_view, std::unique_ptr<host::HostFile>&) override {
    return FileError::NotPermitted;
  }
};

TEST(FileCountCapTest, CountStopsAtTheLargestCount) {
  fakes::TestMachine fakes;
  CrowdedDirectory crowded;
  pc::Machine machine(pc::HostServices{fakes.keys, fakes.display, crowded, fakes.printer, fakes.clock, fakes.speaker});
  FileServices services(machine);
  EXPECT_EQ(services.FileCount("*.MTX"), FileServices::kMaxCount);
}

}  // namespace
}  // namespace rlx::file_search
