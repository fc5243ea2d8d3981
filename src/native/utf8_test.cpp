#include "native/utf8.h"

#include <gtest/gtest.h>

namespace rlx::native {
namespace {

struct Case {
  const char* name;
  std::string_view given;
  std::string_view expected;
};

class ValidUtf8Test : public ::testing::TestWithParam<Case> {};

TEST_P(ValidUtf8Test, IllFormedPartsBecomeReplacementCharacters) {
  EXPECT_EQ(ValidUtf8(GetParam().given), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ValidUtf8Test,
    ::testing::Values(Case{"Ascii", "net_a.mtx", "net_a.mtx"},
                      Case{"WellFormed", "r\xC3\xA9seau \xE2\x82\xAC \xF0\x9F\x98\x80", "r\xC3\xA9seau \xE2\x82\xAC \xF0\x9F\x98\x80"},
                      Case{"Latin1Byte", "r\xE9seau.mtx", "r\xEF\xBF\xBDseau.mtx"},
                      Case{"LoneContinuation", "a\x80" "b", "a\xEF\xBF\xBD" "b"},
                      Case{"CutShortAtTheEnd", "a\xE2\x82", "a\xEF\xBF\xBD"},
                      Case{"CutShortBeforeAscii", "\xE2\x82" "x", "\xEF\xBF\xBD" "x"},
                      Case{"Overlong", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
                      Case{"Surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                      Case{"AboveTheLastCodePoint", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                      Case{"NeverALead", "\xFF", "\xEF\xBF\xBD"}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace rlx::native
