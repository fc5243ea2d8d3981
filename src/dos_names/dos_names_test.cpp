#include "dos_names/dos_names.h"

#include <gtest/gtest.h>

namespace rlx::dos_names {
namespace {

TEST(DosNamesTest, ShortNameValidity) {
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

TEST(DosNamesTest, BaseAndExtensionSplitAtTheLastPoint) {
  const struct {
    const char* name;
    const char* base;
    const char* extension;
    bool canHaveDosName;
  } kCases[] = {
      {"network_a.mtx", "network_a", "mtx", true}, {"x.mtx.bak", "x.mtx", "bak", true},
      {"README", "README", "", true},              {"name.", "name", "", true},
      {".mtx", "", "mtx", false},                  {"....mtx", "...", "mtx", false},
      {".profile", "", "profile", false},          {".hidden.mtx", ".hidden", "mtx", true},
  };
  for (const auto& c : kCases) {
    const HostNameParts parts = SplitHostName(c.name);
    EXPECT_EQ(parts.base, c.base) << c.name;
    EXPECT_EQ(parts.extension, c.extension) << c.name;
    EXPECT_EQ(CanHaveDosName(c.name), c.canHaveDosName) << c.name;
  }
}

TEST(DosNamesTest, AliasParts) {
  EXPECT_EQ(AliasPrefix("network_a"), "NETWOR");
  EXPECT_EQ(AliasPrefix(".config"), "CONFIG");
  EXPECT_EQ(AliasPrefix("my file+1"), "MYFILE");
  EXPECT_EQ(AliasPrefix("caf\xC3\xA9"), "CAF");
  EXPECT_EQ(AliasPrefix("+++"), "_");
  EXPECT_EQ(AliasExtension("definition"), "DEF");
  EXPECT_EQ(AliasExtension("c d"), "CD");
  EXPECT_EQ(AliasExtension(""), "");
}

}  // namespace
}  // namespace rlx::dos_names
