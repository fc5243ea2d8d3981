#include "native/message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace rlx::native {
namespace {

using namespace std::literals;

// Each kind of byte a file or an argument may hold, as every message shows it.
TEST(MessageTextTest, ShowsPrintableUtf8AndEscapesEveryOtherByte) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"fc1", "fc1"},
      {"", ""},
      {"Gewicht \xc3\xa4 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbd", "Gewicht \xc3\xa4 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbd"},
      {"a\0b"s, "a\\x00b"},
      {"\x1b[2J\x07", "\\x1b[2J\\x07"},
      {"two\nlines\r\ttab", "two\\x0alines\\x0d\\x09tab"},
      {"del\x7f", "del\\x7f"},
      {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},             // U+009B, a terminal's command introducer
      {"\xc2\x85 \xc2\x9f \xc2\xa0", "\\xc2\\x85 \\xc2\\x9f \xc2\xa0"},  // C1 ends before U+00A0
      {"back\\slash", "back\\x5cslash"},               // so that a shown escape is never the file's
      {"it's \"x\"", "it's \"x\""},
      {"\xff\xc3", "\\xff\\xc3"},                      // not UTF-8; a sequence cut short
      {"\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},  // an overlong form; a surrogate
      {"r\xe9seau", "r\\xe9seau"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessageText(c.text), c.shown) << c.shown;
    EXPECT_EQ(MessageFileName(c.text), c.shown) << c.shown;
    EXPECT_EQ(MessageQuote(c.text, '\''), "'" + c.shown + "'") << c.shown;
  }
}

// Twenty-four characters, each a character however many bytes or escapes it takes; a file
// name is never cut.
TEST(MessageTextTest, CutsTextAfterTwentyFourCharactersButNoFileName) {
  const std::string letters = "abcdefghijklmnopqrstuvwx";
  EXPECT_EQ(MessageText(letters), letters);
  EXPECT_EQ(MessageText(letters + "y"), letters + "...");
  EXPECT_EQ(MessageQuote(letters + "yz"), "\"" + letters + "\"...");
  EXPECT_EQ(MessageQuote(letters), "\"" + letters + "\"");
  std::string umlauts;
  for (int k = 0; k < 25; ++k) umlauts += "\xc3\xa4";
  EXPECT_EQ(MessageText(umlauts), umlauts.substr(0, 48) + "...");
  EXPECT_EQ(MessageText(std::string(25, '\x1b')), [] {
    std::string escapes;
    for (int k = 0; k < 24; ++k) escapes += "\\x1b";
    return escapes + "...";
  }());
  const std::string longName = std::string(300, 'n') + "\x1b.mtx";
  EXPECT_EQ(MessageFileName(longName), std::string(300, 'n') + "\\x1b.mtx");
  EXPECT_EQ(MessageText(std::string(10'000'000, 'w')), std::string(24, 'w') + "...");
}

}  // namespace
}  // namespace rlx::native
