// The current directory as the emulated DOS sees it: how it finds, opens and creates the files of
// a host directory whose names are long, in any case, or appear and vanish while the program
// runs, and how its searches walk the listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc_test_support/dos_fixture.h"

namespace rlx::pc {
namespace {

using host::FileError;
using Operation = fakes::MemoryFileSystem::Operation;

class DosHostNamesTest : public DosTest {
 protected:
  // The contents of the file a DOS name opens; nullopt when the open fails.
  std::optional<std::string> Open(std::string_view name) {
    const DosResult opened = dos.Open(name, 0);
    if (opened.carry) return std::nullopt;
    std::string text;
    uint8_t buffer[64];
    for (DosResult r = dos.Read(opened.ax, buffer); !r.carry && r.ax > 0; r = dos.Read(opened.ax, buffer)) {
      text.append(reinterpret_cast<const char*>(buffer), r.ax);
    }
    dos.Close(opened.ax);
    return text;
  }

  void Create(std::string_view name, std::string_view contents) {
    const DosResult created = dos.Create(name);
    ASSERT_FALSE(created.carry) << name;
    ASSERT_FALSE(dos.Write(created.ax, Bytes(contents)).carry);
    ASSERT_FALSE(dos.Close(created.ax).carry);
  }
};

TEST_F(DosHostNamesTest, AReportGoesToItsOwnHostBaseOnly) {
  files.AddFile("network_a.mtx", "a");
  files.AddFile("network_b.rlx", "kept");
  EXPECT_EQ(FindAll("*.mtx"), (std::vector<std::string>{"NETWOR~1.MTX"}));
  Create("NETWOR~1.RLX", "report of a");
  EXPECT_EQ(files.Contents("network_a.RLX"), "report of a");
  EXPECT_EQ(files.Contents("network_b.rlx"), "kept");
}

TEST_F(DosHostNamesTest, AReportReplacesItsHostNameInAnyCase) {
  files.AddFile("network_a.mtx", "a");
  files.AddFile("NETWORK_A.rlx", "old");
  files.AddFile("network_a.rlxbak", "backup");  // also an alias NETWOR~1.RLX candidate
  EXPECT_EQ(FindAll("*.mtx"), (std::vector<std::string>{"NETWOR~1.MTX"}));
  Create("NETWOR~1.RLX", "new");
  EXPECT_EQ(files.Contents("NETWORK_A.rlx"), "new");
  EXPECT_EQ(files.Contents("network_a.rlxbak"), "backup");
  EXPECT_FALSE(files.Exists("network_a.RLX"));
}

TEST_F(DosHostNamesTest, ARealTildeNameIsNeverAnotherFilesAlias) {
  files.AddFile("NETWOR~1.RLX", "copied from a diskette");
  files.AddFile("network_a.mtx", "a");
  EXPECT_EQ(FindAll("*.mtx"), (std::vector<std::string>{"NETWOR~2.MTX"}));
  Create("NETWOR~2.RLX", "report of a");
  EXPECT_EQ(files.Contents("NETWOR~1.RLX"), "copied from a diskette");
  EXPECT_EQ(files.Contents("network_a.RLX"), "report of a");
}

TEST_F(DosHostNamesTest, ADerivedNameMeansTheSameHostBaseOrNothing) {
  files.AddFile("experiment1.mtx", "1");
  files.AddFile("experiment2.mtx", "2");
  files.AddFile("experiment2.def", "names of 2");
  EXPECT_EQ(FindAll("*.mtx"), (std::vector<std::string>{"EXPERI~1.MTX", "EXPERI~2.MTX"}));
  EXPECT_EQ(FindAll("EXPERI~1.DEF"), std::vector<std::string>{});
  EXPECT_EQ(Open("EXPERI~1.DEF"), std::nullopt);
  EXPECT_EQ(FindAll("EXPERI~2.DEF"), (std::vector<std::string>{"EXPERI~2.DEF"}));
  EXPECT_EQ(Open("EXPERI~2.DEF"), "names of 2");
}

TEST_F(DosHostNamesTest, AKeptNameAndAnAliasOfOneBaseShareTheDefinitionFile) {
  files.AddFile("Net_A.mtx", "upper");
  files.AddFile("net_a.mtx", "lower");
  files.AddFile("net_a.def", "names");
  EXPECT_EQ(FindAll("*.mtx"), (std::vector<std::string>{"Net_A.mtx", "NET_A~1.MTX"}));
  EXPECT_EQ(Open("Net_A.mtx"), "upper");
  EXPECT_EQ(Open("NET_A~1.MTX"), "lower");
  EXPECT_EQ(Open("Net_A.DEF"), "names");
  EXPECT_EQ(Open("NET_A~1.DEF"), "names");
}

TEST_F(DosHostNamesTest, WildcardsMatchOwnNamesNeverAliases) {
  for (const char* name : {"x.mtx~", "x.mtxx", "x.mtx.bak", ".mtx", "....mtx", "model.mtx2", "model.mtx",
                           "experiment_00001.mtx", "A.MTX"}) {
    files.AddFile(name, "");
  }
  EXPECT_EQ(FindAll("*.mtx"), (std::vector<std::string>{"model.mtx", "EXPERI~1.MTX", "A.MTX"}));
  EXPECT_EQ(FindAll("exp*.mtx"), (std::vector<std::string>{"EXPERI~1.MTX"}));
  EXPECT_EQ(FindAll("experime.mtx"), std::vector<std::string>{});  // eight letters name only a short base
  EXPECT_EQ(FindAll("?.mtx"), (std::vector<std::string>{"A.MTX"}));
  EXPECT_EQ(FindAll("*.mt?"), (std::vector<std::string>{"model.mtx", "EXPERI~1.MTX", "A.MTX"}));
}

TEST_F(DosHostNamesTest, AListedNameOpensItsFileOrNothing) {
  files.AddFile("averylongname.mtx", "2x1");
  EXPECT_EQ(FindAll("*.mtx"), (std::vector<std::string>{"AVERYL~1.MTX"}));
  files.AddFile("averylongmodel.mtx", "4x3");  // sorts first: it must not take the listed alias
  EXPECT_EQ(Open("AVERYL~1.MTX"), "2x1");
  EXPECT_EQ(FindAll("*.mtx"), (std::vector<std::string>{"AVERYL~1.MTX", "AVERYL~2.MTX"}));
  files.Remove("averylongname.mtx");
  EXPECT_EQ(dos.Open("AVERYL~1.MTX", 0).ax, doserr::kFileNotFound);
  files.AddFile("averylongname.mtx", "back again");
  EXPECT_EQ(Open("AVERYL~1.MTX"), "back again");
}

TEST_F(DosHostNamesTest, AGoneFileGivesWayOnlyToItsOwnNameInAnotherCase) {
  files.AddFile("NET.DEF", "upper");
  files.AddFile("x.mtx2", "long extension");
  EXPECT_EQ(FindAll("*.*"), (std::vector<std::string>{"NET.DEF", "X~1.MTX"}));
  files.Remove("NET.DEF");
  files.AddFile("net.def", "lower");  // the same name to DOS: it takes the old one's place
  EXPECT_EQ(Open("NET.DEF"), "lower");
  files.Remove("x.mtx2");
  files.AddFile("x.mtx", "another file");  // of the alias's base, but not the listed file
  EXPECT_EQ(Open("X~1.MTX"), std::nullopt);
}

TEST_F(DosHostNamesTest, AnUnchangedDirectoryIsListedOnce) {
  files.AddFile("TINY.mtx", "t");
  files.AddFile("tiny.def", "names");
  files.AddFile("long network name.mtx", "l");
  ASSERT_EQ(FindAll("*.mtx").size(), 2u);
  ASSERT_EQ(FindAll("*.mtx").size(), 2u);
  EXPECT_EQ(Open("TINY.mtx"), "t");
  EXPECT_EQ(FindAll("TINY.DEF"), (std::vector<std::string>{"tiny.def"}));
  EXPECT_EQ(Open("TINY.DEF"), "names");
  Create("TINY.RLX", "report");
  EXPECT_EQ(files.ListCount(), 1);
  files.AddFile("new.mtx", "n");
  EXPECT_EQ(FindAll("*.mtx").size(), 3u);  // the new file is seen
  EXPECT_EQ(files.ListCount(), 2);
}

TEST_F(DosHostNamesTest, MatchesBeyondSixtyFiveThousandEntriesAreFound) {
  for (int i = 0; i < 70'000; ++i) files.AddFile("F" + std::to_string(i) + ".CSV", "");
  files.AddFile("LAST.MTX", "");
  files.AddFile("very last network.mtx", "");
  EXPECT_EQ(FindAll("*.MTX"), (std::vector<std::string>{"LAST.MTX", "VERYLA~1.MTX"}));
}

// Searches: the found file's record, the order of the listing, the search state kept in the record.
class DosSearchTest : public DosTest {
 protected:
  uint8_t RecordByte(uint16_t field) const {
    return memory.Read8(kRecord.segment, static_cast<uint16_t>(kRecord.offset + field));
  }
  uint16_t RecordWord(uint16_t field) const {
    return memory.Read16(kRecord.segment, static_cast<uint16_t>(kRecord.offset + field));
  }
};

TEST_F(DosSearchTest, RecordDescribesTheFoundFile) {
  files.AddFile("WEIGHTS.MTX", "12345");
  files.SetModified("WEIGHTS.MTX", {1992, 3, 14, 9, 5, 7, 0});
  files.AddFile("ro.def", "", /*readOnly=*/true);
  files.SetModified("ro.def", {2001, 12, 31, 23, 59, 58, 0});
  files.AddFile(".hidden.dat", "h");
  files.AddFile("big.bin", std::string(70000, 'x'));
  files.AddFile("a long name.mtx", "long");
  const struct {
    const char* search;
    const char* name;
    uint8_t attribute;
    uint16_t date;
    uint16_t time;
    uint32_t size;
  } kCases[] = {
      {"weights.mtx", "WEIGHTS.MTX", 0x20, (12 << 9) | (3 << 5) | 14, (9 << 11) | (5 << 5) | 3, 5},
      {"RO.DEF", "ro.def", 0x21, (21 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29, 0},
      {"HIDDEN~1.DAT", "HIDDEN~1.DAT", 0x22, (12 << 9) | (3 << 5) | 14, (9 << 11) | (5 << 5), 1},
      {"BIG.*", "big.bin", 0x20, (12 << 9) | (3 << 5) | 14, (9 << 11) | (5 << 5), 70000},
      {"*.mtx", "ALONGN~1.MTX", 0x20, (12 << 9) | (3 << 5) | 14, (9 << 11) | (5 << 5), 4},
  };
  for (const auto& c : kCases) {
    for (uint16_t i = 0; i < find_record::kLength; ++i) {
      memory.Write8(kRecord.segment, static_cast<uint16_t>(kRecord.offset + i), 0xEE);
    }
    if (std::string(c.search) == "*.mtx") {
      ASSERT_FALSE(FindFirst(c.search).carry);  // WEIGHTS.MTX first, then the alias
      ASSERT_FALSE(dos.FindNext().carry);
    } else {
      ASSERT_FALSE(FindFirst(c.search).carry) << c.search;
    }
    EXPECT_EQ(FoundName(), c.name);
    EXPECT_EQ(RecordByte(find_record::kAttribute), c.attribute) << c.name;
    EXPECT_EQ(RecordWord(find_record::kDate), c.date) << c.name;
    EXPECT_EQ(RecordWord(find_record::kTime), c.time) << c.name;
    EXPECT_EQ(RecordWord(find_record::kSize) | (uint32_t{RecordWord(find_record::kSize + 2)} << 16), c.size) << c.name;
    for (uint16_t i = static_cast<uint16_t>(std::string(c.name).size()); i < find_record::kNameLength; ++i) {
      EXPECT_EQ(RecordByte(static_cast<uint16_t>(find_record::kName + i)), 0) << c.name << " byte " << i;
    }
  }
}

TEST_F(DosSearchTest, FindsInDirectoryOrderByPatternAndAttributes) {
  files.AddFile("zeta.mtx", "");
  files.AddFile("ALPHA.MTX", "");
  files.AddFile("notes.txt", "");
  files.AddFile("Beta.Mtx", "", /*readOnly=*/true);
  files.AddDirectory("DIR.MTX");
  files.AddFile(".h.mtx", "");
  files.AddFile("README", "");
  using Names = std::vector<std::string>;
  const struct {
    const char* pattern;
    uint16_t attributes;
    Names names;
  } kCases[] = {
      {"*.mtx", 0x27, {"zeta.mtx", "ALPHA.MTX", "Beta.Mtx", "H~1.MTX"}},
      {"*.MTX", 0x00, {"zeta.mtx", "ALPHA.MTX", "Beta.Mtx"}},
      {"*.mtx", 0x37, {"zeta.mtx", "ALPHA.MTX", "Beta.Mtx", "DIR.MTX", "H~1.MTX"}},
      {"dir.mtx", 0x27, {}},
      {"?ETA.*", 0x27, {"zeta.mtx", "Beta.Mtx"}},
      {"*", 0x27, {"README"}},
      {"*.*", 0x27, {"zeta.mtx", "ALPHA.MTX", "notes.txt", "Beta.Mtx", "H~1.MTX", "README"}},
      {"*.*", 0x08, {}},  // the volume label alone: there is none
      {"*.XYZ", 0x27, {}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(FindAll(c.pattern, c.attributes), c.names) << c.pattern << " " << c.attributes;
  }
}

TEST_F(DosSearchTest, EndOfTheSearchIsNoMoreFiles) {
  files.AddFile("ONE.MTX", "");
  DosResult r = FindFirst("*.XYZ");
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, doserr::kNoMoreFiles);
  ASSERT_FALSE(FindFirst("*.MTX").carry);
  for (int i = 0; i < 2; ++i) {
    r = dos.FindNext();
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, doserr::kNoMoreFiles);
  }
}

TEST_F(DosSearchTest, NamesDosRefuses) {
  files.AddFile("AAAAAAAA.MTX", "");
  files.FailNext(Operation::Stamp, FileError::NoMedium);
  const struct {
    std::string name;
    uint16_t error;
  } kCases[] = {
      {std::string(62, 'A') + ".MT", doserr::kPathNotFound},  // 65 characters
      {"SUB\\*.MTX", doserr::kPathNotFound},
      {"C:*.MTX", doserr::kPathNotFound},
      {"/tmp/*", doserr::kPathNotFound},
      {"", doserr::kFileNotFound},
  };
  for (const auto& c : kCases) {
    const DosResult r = FindFirst(c.name);
    EXPECT_TRUE(r.carry) << c.name;
    EXPECT_EQ(r.ax, c.error) << c.name;
  }
  // None of them reached the host: the listing fault is still waiting.
  EXPECT_EQ(FindFirst("*.MTX").ax, doserr::kFailOnInt24);
  EXPECT_FALSE(FindFirst(std::string(60, 'A') + ".MTX").carry);  // 64 characters are searched
  EXPECT_EQ(FoundName(), "AAAAAAAA.MTX");
}

TEST_F(DosSearchTest, SearchStateLivesInTheRecord) {
  files.AddFile("A.MTX", "");
  files.AddFile("A.DEF", "");
  files.AddFile("B.MTX", "");
  files.AddFile("B.DEF", "");
  const FarPtr other{0x3000, 0x0200};
  ASSERT_FALSE(FindFirst("*.MTX", 0x27, kRecord).carry);
  ASSERT_FALSE(FindFirst("*.DEF", 0x27, other).carry);
  EXPECT_EQ(FoundName(other), "A.DEF");
  dos.SetDiskTransferAddress(kRecord);
  ASSERT_FALSE(dos.FindNext().carry);
  EXPECT_EQ(FoundName(kRecord), "B.MTX");
  dos.SetDiskTransferAddress(other);
  ASSERT_FALSE(dos.FindNext().carry);
  EXPECT_EQ(FoundName(other), "B.DEF");
  EXPECT_TRUE(dos.FindNext().carry);

  // A copy of a record goes on where the original stood.
  ASSERT_FALSE(FindFirst("*.*", 0x27, kRecord).carry);
  const FarPtr copy{0x4000, 0x0010};
  for (uint16_t i = 0; i < find_record::kLength; ++i) {
    memory.Write8(copy.segment, static_cast<uint16_t>(copy.offset + i),
                  memory.Read8(kRecord.segment, static_cast<uint16_t>(kRecord.offset + i)));
  }
  dos.SetDiskTransferAddress(copy);
  ASSERT_FALSE(dos.FindNext().carry);
  EXPECT_EQ(FoundName(copy), "A.DEF");

  const FarPtr blank{0x5000, 0x0000};  // never used by a search
  dos.SetDiskTransferAddress(blank);
  EXPECT_EQ(dos.FindNext().ax, doserr::kNoMoreFiles);
}

TEST_F(DosSearchTest, HostFailuresDuringTheSearch) {
  files.AddFile("A.MTX", "");
  files.AddFile("B.MTX", "");
  const struct {
    FileError error;
    CriticalCode code;
  } kCritical[] = {
      {FileError::NoMedium, CriticalCode::DriveNotReady},
      {FileError::ReadOnlyMedium, CriticalCode::WriteProtect},
      {FileError::ReadFailed, CriticalCode::ReadFault},
      {FileError::Failed, CriticalCode::GeneralFailure},
  };
  const struct {
    CriticalAction action;
    uint16_t error;
  } kAnswers[] = {
      {CriticalAction::Ignore, doserr::kNoMoreFiles},
      {CriticalAction::Fail, doserr::kFailOnInt24},
      {CriticalAction::Retry, doserr::kFailOnInt24},
      {CriticalAction::Abort, doserr::kFailOnInt24},
  };
  for (const auto& c : kCritical) {
    for (const auto& a : kAnswers) {
      AnswerCriticalErrors(a.action);
      seen.clear();
      files.FailNext(Operation::Stamp, c.error);
      DosResult r = FindFirst("*.MTX");
      EXPECT_TRUE(r.carry);
      EXPECT_EQ(r.ax, a.error);
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].code, c.code);
      EXPECT_FALSE(seen[0].characterDevice);
      EXPECT_FALSE(seen[0].writing);

      // Find next reads the directory again only when another call listed it anew since the
      // search began: here an open after the directory changed.
      ASSERT_FALSE(FindFirst("*.MTX").carry);
      files.AddFile("LATE.TXT", "");
      ASSERT_FALSE(dos.Close(dos.Open("LATE.TXT", 0).ax).carry);
      files.FailNext(Operation::Stamp, c.error);
      r = dos.FindNext();
      EXPECT_TRUE(r.carry);
      EXPECT_EQ(r.ax, a.error);
      ASSERT_EQ(seen.size(), 2u);
      EXPECT_EQ(seen[1].code, c.code);
      ASSERT_FALSE(dos.FindNext().carry);  // the failure was for one call only
      EXPECT_EQ(FoundName(), "B.MTX");
      files.Remove("LATE.TXT");
    }
  }

  seen.clear();
  files.FailNext(Operation::Stamp, FileError::BadPath);
  const DosResult r = FindFirst("*.MTX");
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, doserr::kPathNotFound);
  EXPECT_TRUE(seen.empty());
}

TEST_F(DosSearchTest, EachFindFirstSeesTheDirectoryAfresh) {
  files.AddFile("A.MTX", "");
  EXPECT_EQ(FindAll("*.MTX"), std::vector<std::string>{"A.MTX"});
  files.AddFile("NEW.MTX", "");
  EXPECT_EQ(FindAll("*.MTX"), (std::vector<std::string>{"A.MTX", "NEW.MTX"}));
}

}  // namespace
}  // namespace rlx::pc
