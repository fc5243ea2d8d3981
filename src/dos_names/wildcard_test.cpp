#include "dos_names/wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace rlx::dos_names {
namespace {

TEST(WildcardTest, PatternsTakeTheDirectoryForm) {
  const struct {
    const char* text;
    const char* form;
  } kCases[] = {
      {"*.mtx", "????????MTX"}, {"*", "????????   "},  {"*.*", "???????????"}, {"a?c.d*", "A?C     D??"},
      {"A*B.TXT", "A???????TXT"}, {"readme", "README     "}, {"LONGERNAME.TEXT", "LONGERNATEX"}, {"", "           "},
  };
  for (const auto& c : kCases) {
    const DirectoryName form = ToDirectoryName(c.text);
    EXPECT_EQ(std::string(form.begin(), form.end()), c.form) << c.text;
  }
}

TEST(WildcardTest, MatchesLikeDos) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } kCases[] = {
      {"*.mtx", "WEIGHTS.MTX", true},   {"*.mtx", "weights.mtx", true},   {"*.MTX", "MiXed.Mtx", true},
      {"*.mtx", "ALONGN~1.MTX", true},  {"*.mtx", "A.MT", false},         {"*.mtx", "MTX", false},
      {"*", "README", true},            {"*", "README.TXT", false},       {"*.", "README", true},
      {"*.*", "README", true},          {"*.*", "A.B", true},             {"????????.???", "A", true},
      {"?.TXT", "A.TXT", true},         {"?.TXT", "AB.TXT", false},       {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "AB.TXT", true},       {"A?.TXT", "ABC.TXT", false},     {"A*B.TXT", "AXYZ.TXT", true},
      {"A*B.TXT", "A.TXT", true},       {"*.M*", "X.MTX", true},          {"*.M*", "X.M", true},
      {"*.M*", "X", false},             {"TINY", "tiny", true},           {"TINY", "TINY.DEF", false},
      {"TINY.DEF", "tiny.def", true},   {"TINY.DEF", "TINY.DE", false},   {"TINY.DEF", "TINY1.DEF", false},
      {"LONGERNAME.MTX", "LONGERNA.MTX", true}, {"TINY.DEF   ", "TINY.DEF", true},
  };
  for (const auto& c : kCases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

}  // namespace
}  // namespace rlx::dos_names
