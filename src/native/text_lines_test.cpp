#include "native/text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rlx::native {
namespace {

struct LinesCase {
  const char* what;
  std::string text;
  std::vector<std::string> lines;
  size_t firstLfLine;  // 0: no line ends with a LF alone
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.what; }

class TextLinesTest : public ::testing::TestWithParam<LinesCase> {};

// Every block size, so that each line end, NUL and Ctrl-Z also falls on a block's edge.
TEST_P(TextLinesTest, GivesTheLinesWhateverTheBlocks) {
  for (size_t block : {1, 2, 3, 5, 64}) {
    SCOPED_TRACE(block);
    MemorySource source(GetParam().text);
    TextLines lines(source, block);
    std::vector<std::string> got;
    size_t firstLf = 0;
    while (const std::optional<std::string_view> line = lines.Next()) {
      got.emplace_back(*line);
      EXPECT_EQ(lines.number(), got.size());
      EXPECT_EQ(lines.blanks(), static_cast<size_t>(std::count(line->begin(), line->end(), ' ')));
      if (firstLf == 0 && lines.endedByLf()) firstLf = lines.number();
    }
    EXPECT_EQ(got, GetParam().lines);
    EXPECT_EQ(firstLf, GetParam().firstLfLine);
    EXPECT_FALSE(lines.Next());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextLinesTest,
    ::testing::Values(LinesCase{"nothing", "", {}, 0},
                      LinesCase{"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}, 0},
                      LinesCase{"no end on the last line", "ab\r\ncd", {"ab", "cd"}, 0},
                      LinesCase{"a lone CR", "ab\rcd\r\r\n", {"ab", "cd", ""}, 0},
                      LinesCase{"LF alone", "ab\ncd\n\nx", {"ab", "cd", "", "x"}, 1},
                      LinesCase{"LF then CR LF", "ab\n\r\ncd", {"ab", "", "cd"}, 1},
                      LinesCase{"NULs dropped", std::string("a\0b\0\0\r\n\0\r\n", 10), {"ab", ""}, 0},
                      LinesCase{"Ctrl-Z ends the text", "ab\r\ncd\x1a" "ef\r\n", {"ab", "cd"}, 0},
                      LinesCase{"Ctrl-Z at a line's start", "ab\r\n\x1a\r\n", {"ab"}, 0},
                      LinesCase{"an empty line at the end", "ab\r\n\r\n", {"ab", ""}, 0},
                      LinesCase{"blanks", " a  b   c    \r\n  \r\n", {" a  b   c    ", "  "}, 0},
                      LinesCase{"blanks and a NUL", std::string(" a \0 b \r\n", 9), {" a  b "}, 0}));

// Counted many bytes at a time, over more than a counter of each place can hold, and around every
// line end within those bytes.
TEST(TextLinesTest, CountsTheBlanksOfEveryLine) {
  for (const size_t blanks : {size_t{15}, size_t{16}, size_t{17}, size_t{4079}, size_t{4080}, size_t{4081}, size_t{20000}}) {
    std::string line;
    for (size_t k = 0; k < blanks; ++k) line += k % 3 == 0 ? " x" : " ";
    for (size_t before = 0; before < 20; ++before) {
      const std::string text = std::string(before, 'a') + " \r\n" + line + "\r\n";
      MemorySource source(text);
      TextLines lines(source);
      ASSERT_TRUE(lines.Next());
      EXPECT_EQ(lines.blanks(), 1u);
      ASSERT_TRUE(lines.Next());
      EXPECT_EQ(lines.blanks(), blanks) << before;
    }
  }
}

TEST(TextLinesTest, ALineLongerThanManyBlocks) {
  const std::string line(100'000, 'x');
  const std::string text = line + "\r\n" + line;
  MemorySource source(text);
  TextLines lines(source, 4096);
  EXPECT_EQ(lines.Next(), line);
  EXPECT_EQ(lines.Next(), line);
  EXPECT_FALSE(lines.Next());
}

std::vector<std::string> LinesOf(const std::string& text) {
  MemorySource source(text);
  TextLines lines(source, 64);
  std::vector<std::string> got;
  while (const std::optional<std::string_view> line = lines.Next()) got.emplace_back(*line);
  return got;
}

// Each byte that ends or alters a line at every place in a long line, where they are looked for
// many bytes at a time; bytes of the high half and just above the ones that matter are text.
TEST(TextLinesTest, TheBytesThatMatterAnywhereInALongLine) {
  const std::string text = std::string(40, '\x1b') + "\x80\xff\x0e\x09";
  for (size_t at = 0; at <= text.size(); ++at) {
    SCOPED_TRACE(at);
    const std::string before = text.substr(0, at), after = text.substr(at);
    std::vector<std::string> split{before};
    if (!after.empty()) split.push_back(after);
    EXPECT_EQ(LinesOf(before + "\r" + after), split);
    EXPECT_EQ(LinesOf(before + "\n" + after), split);
    EXPECT_EQ(LinesOf(before + std::string(1, '\0') + after), std::vector<std::string>{text});
    EXPECT_EQ(LinesOf(before + "\x1a" + after), at == 0 ? std::vector<std::string>{} : std::vector<std::string>{before});
  }
}

}  // namespace
}  // namespace rlx::native
