// How the emulated DOS finds, opens and creates the files of a host directory whose names are
// long, in any case, or appear and vanish while the program runs.
#include <string>
#include <vector>

#include "pc_test_support/dos_fixture.h"

namespace rlx::pc {
namespace {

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

}  // namespace
}  // namespace rlx::pc
