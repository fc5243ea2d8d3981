#include "onnx/quoted.h"

#include <gtest/gtest.h>

namespace rlx::onnx {
namespace {

// The bytes themselves are the shared rule's, tested with it; here only that the model's names
// go through it, quoted and cut.
TEST(Quoted, ShowsAModelsNamesByTheRuleOfEveryMessage) {
  EXPECT_EQ(Quoted("fc1"), "'fc1'");
  EXPECT_EQ(Quoted("\x1b[2J\xc2\x9b"), "'\\x1b[2J\\xc2\\x9b'");
  EXPECT_EQ(Quoted(std::string(10'000'000, 'n')), "'" + std::string(24, 'n') + "'...");
  EXPECT_EQ(Printable("com.example.Op\x07"), "com.example.Op\\x07");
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
