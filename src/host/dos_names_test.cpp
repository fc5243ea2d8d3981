/*
 * Tests the DOS view of a directory: which names are valid, which aliases the others get, and how
 * names are looked up. The alias tests compare whole directories, because an alias depends on the
 * other names present and on their sorted order.
 */
#include "host/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace rlx::host {
namespace {

TEST(DosNamesTest, ShortNameValidity) {
  // The cases sit on both sides of the limits: "12345678.123" fills eight and three characters,
  // while "ABCDEFGHI.TXT" and "A.TEXT" are one over. A point needs characters on both sides.
  const struct {
    const char* name;
    bool valid;
  } kCases[] = {
      {"A", true},           {"README", true},        {"README.TXT", true},   {"readme.txt", true},
      {"MiXeD.Mtx", true},   {"12345678.123", true},  {"~$#&'()-.@^_", true},
      {"{A}!`.%%%", true},   {"", false},             {".", false},           {"..", false},
      {"TOOLONGNAME", false}, {"ABCDEFGHI.TXT", false}, {"A.TEXT", false},     {"A.", false},
      {".A", false},         {"A.B.C", false},        {"A B.TXT", false},     {"A+B", false},
      {"A*B", false},        {"A?.TXT", false},       {"A[1].TXT", false},    {"caf\xC3\xA9.txt", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(IsValidShortName(c.name), c.valid) << c.name;
}

// Characters DOS refuses are dropped, not replaced: "ab.c d" becomes "AB~1.CD". Only the last
// point separates the extension, so "my.long.file.txt" gives "MYLONG~1.TXT", and an empty
// extension leaves no trailing point.
TEST(DosNamesTest, DosNamesOfADirectory) {
  const struct {
    std::vector<std::string> hostNames;
    std::vector<std::string> dosNames;
  } kCases[] = {
      {{"README.TXT", "lower.mtx", "MiXed.Mtx"}, {"README.TXT", "lower.mtx", "MiXed.Mtx"}},
      {{"longfilename.text"}, {"LONGFI~1.TEX"}},
      {{"longfilename.text", "longfilenames.text"}, {"LONGFI~1.TEX", "LONGFI~2.TEX"}},
      // numbers follow sorted host names, not the directory order
      {{"longfilenames.text", "longfilename.text"}, {"LONGFI~2.TEX", "LONGFI~1.TEX"}},
      // equal ignoring case: the first in sorted order keeps its name
      {{"a.txt", "A.TXT"}, {"A~1.TXT", "A.TXT"}},
      // an alias never takes the name of a valid 8.3 file, even one sorting later
      {{"longname.text", "LONGNA~1.TEX"}, {"LONGNA~2.TEX", "LONGNA~1.TEX"}},
      {{".hidden"}, {"HIDDEN~1"}},
      {{".config.json"}, {"CONFIG~1.JSO"}},
      {{"my.long.file.txt"}, {"MYLONG~1.TXT"}},
      {{"my file+1.txt"}, {"MYFILE~1.TXT"}},
      {{"caf\xC3\xA9.txt"}, {"CAF~1.TXT"}},
      {{"+++"}, {"_~1"}},
      {{"name."}, {"NAME~1"}},
      {{"ab.c d"}, {"AB~1.CD"}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DosNamesFor(c.hostNames), c.dosNames) << c.hostNames.front();
  }
}

TEST(DosNamesTest, TenthAliasShortensTheNamePart) {
  std::vector<std::string> hostNames;
  for (int i = 1; i <= 10; ++i) hostNames.push_back("report-long-" + std::to_string(i) + ".text");
  // Sorting puts "report-long-10.text" right after "report-long-1.text", so alias numbers do not
  // match i. The names are therefore compared as sets.
  const std::vector<std::string> dosNames = DosNamesFor(hostNames);
  const std::set<std::string> got(dosNames.begin(), dosNames.end());
  std::set<std::string> expected = {"REPOR~10.TEX"};
  for (int i = 1; i <= 9; ++i) expected.insert("REPORT~" + std::to_string(i) + ".TEX");
  EXPECT_EQ(got, expected);
}

TEST(DosNamesTest, AliasesDoNotDependOnDirectoryOrder) {
  std::vector<std::string> hostNames = {"zeta long.mtx", "alpha long.mtx", "Alpha Long.mtx",
                                        "ALPHA.MTX",     "alpha.mtx",      ".alpha long.mtx"};
  // Keying the aliases by host name makes the two runs comparable although their input orders
  // differ.
  auto mapping = [](const std::vector<std::string>& names) {
    const std::vector<std::string> dosNames = DosNamesFor(names);
    std::map<std::string, std::string> result;
    for (size_t i = 0; i < names.size(); ++i) result[names[i]] = dosNames[i];
    return result;
  };
  const auto first = mapping(hostNames);
  std::reverse(hostNames.begin(), hostNames.end());
  EXPECT_EQ(mapping(hostNames), first);
  // Names are compared in upper case because lookup ignores case: two aliases that differ only by
  // case would designate the same entry.
  std::set<std::string> upper;
  for (const auto& [host, dos] : first) {
    std::string u = dos;
    for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(upper.insert(u).second) << "two files answer to " << dos;
  }
}

TEST(DosNamesTest, FindsDosNamesIgnoringCase) {
  const std::vector<std::string> dosNames = {"README.TXT", "LONGFI~1.TEX", "lower.mtx"};
  EXPECT_EQ(FindDosName(dosNames, "readme.txt"), 0u);
  EXPECT_EQ(FindDosName(dosNames, "longfi~1.tex"), 1u);
  EXPECT_EQ(FindDosName(dosNames, "LOWER.MTX"), 2u);
  // The whole name must match, so a prefix finds nothing; neither does the long host name below,
  // which is known only by its alias.
  EXPECT_EQ(FindDosName(dosNames, "README.TX"), std::nullopt);
  EXPECT_EQ(FindDosName(dosNames, "longfilename.text"), std::nullopt);
}

TEST(DosNamesTest, PlainNames) {
  const struct {
    // A std::string with an explicit length keeps the NUL inside "A\0B"; a const char* would end
    // at "A" and pass as a plain name.
    std::string name;
    bool plain;
  } kCases[] = {
      {"REPORT.RLX", true}, {"a long name.txt", true}, {"", false},        {".", false},
      {"..", false},        {"../x", false},           {"/etc/passwd", false}, {"SUB\\X.TXT", false},
      {"C:X.TXT", false},   {std::string("A\0B", 3), false},
  };
  for (const auto& c : kCases) EXPECT_EQ(IsPlainName(c.name), c.plain) << c.name;
}

}  // namespace
}  // namespace rlx::host
