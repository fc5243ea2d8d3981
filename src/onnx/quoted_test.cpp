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

}  // namespace
}  // namespace rlx::onnx
