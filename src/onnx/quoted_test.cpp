#include "onnx/quoted.h"

#include <gtest/gtest.h>

namespace rlx::onnx {
namespace {

TEST(Quoted, KeepsPrintableUtf8AndEscapesTheRest) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"fc1", "'fc1'"},
      {"", "''"},
      {"Gewicht \xc3\xa4 \xe2\x82\xac \xf0\x9f\x98\x80", "'Gewicht \xc3\xa4 \xe2\x82\xac \xf0\x9f\x98\x80'"},
      {"two\nlines\r", "'two\\x0alines\\x0d'"},
      {"\x1b[2J", "'\\x1b[2J'"},
      {"back\\slash", "'back\\x5cslash'"},
      {"\xc2\x9b" "31m", "'\\xc2\\x9b31m'"},   // U+009B, a terminal's command introducer
      {"\xff\xc3", "'\\xff\\xc3'"},             // not UTF-8; a sequence cut short
      {"\xc0\xaf \xed\xa0\x80", "'\\xc0\\xaf \\xed\\xa0\\x80'"},  // an overlong form; a surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(Quoted(c.name), c.shown) << c.shown;
}

std::string Repeated(const std::string& piece, size_t times) {
  std::string text;
  for (size_t k = 0; k < times; ++k) text += piece;
  return text;
}

// However long a name, a message shows 24 of its characters (a byte written as \xNN counts as
// one, a character of several bytes too) and "..." after it.
TEST(Quoted, CutsALongNameAfter24Characters) {
  const std::string euro = "\xe2\x82\xac";
  const struct {
    std::string name, quoted, printable;
  } cases[] = {
      {Repeated("n", 24), "'" + Repeated("n", 24) + "'", Repeated("n", 24)},
      {Repeated("n", 25), "'" + Repeated("n", 24) + "'...", Repeated("n", 24) + "..."},
      {Repeated("n", 10 << 20), "'" + Repeated("n", 24) + "'...", Repeated("n", 24) + "..."},
      {Repeated("\n", 30), "'" + Repeated("\\x0a", 24) + "'...", Repeated("\\x0a", 24) + "..."},
      {Repeated(euro, 30), "'" + Repeated(euro, 24) + "'...", Repeated(euro, 24) + "..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quoted(c.name), c.quoted);
    EXPECT_EQ(Printable(c.name), c.printable);
  }
}

}  // namespace
}  // namespace rlx::onnx
