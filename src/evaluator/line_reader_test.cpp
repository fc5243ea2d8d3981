#include "evaluator/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evaluator/reader_test_support.h"

namespace rlx::evaluator {
namespace {

using namespace std::string_literals;

// An empty list of lines means that the very first read fails, as for an empty file or one that
// starts with Ctrl-Z.
struct LinesCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;  // every line the file gives; the next read fails
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.what; }

class ReadTextLineTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ReadTextLineTest, GivesTheLinesThenFailsAtTheEnd) {
  ProgramOverFiles files;
  files.OpenOnChannel1("LINES.TXT", GetParam().bytes);
  for (const std::string& expected : GetParam().lines) EXPECT_EQ(ReadTextLine(files.program, 1), expected);
  // The end is for good: every further read fails the same way.
  EXPECT_EQ(FailureOf([&] { ReadTextLine(files.program, 1); }), 62);
  EXPECT_EQ(FailureOf([&] { ReadTextLine(files.program, 1); }), 62);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ReadTextLineTest,
    ::testing::Values(
        LinesCase{"CR LF line ends", "abc\r\ndef\r\n", {"abc", "def"}},
        LinesCase{"CR alone ends a line", "abc\rdef\r", {"abc", "def"}},
        LinesCase{"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
        LinesCase{"two CRs give an empty line", "a\r\rb\r\n", {"a", "", "b"}},
        LinesCase{"a LF inside a line stays", "a\nb\r\n", {"a\nb"}},
        LinesCase{"a CR right after a LF stays", "a\n\rb\r\n", {"a\n\rb"}},
        LinesCase{"LF-only line ends make one line", "a\nb\nc\n", {"a\nb\nc\n"}},
        LinesCase{"NULs dropped", "a\0b\r\n\0\r\n"s, {"ab", ""}},
        LinesCase{"last line without a line end", "abc\r\nlast", {"abc", "last"}},
        LinesCase{"empty file", "", {}},
        LinesCase{"Ctrl-Z ends the file inside a line", "abc\x1A" "def\r\nmore\r\n", {"abc"}},
        LinesCase{"Ctrl-Z after the last line end", "abc\r\n\x1A", {"abc"}},
        LinesCase{"Ctrl-Z right after a CR", "abc\r\x1A" "def\r\n", {"abc"}},
        LinesCase{"Ctrl-Z first", "\x1A" "abc\r\n", {}},
        LinesCase{"other code page 437 bytes kept", "\xB0\xDB\xFF\r\n", {"\xB0\xDB\xFF"}}));

// The first line holds exactly 32,767 characters besides its NUL and is accepted; the y makes the
// second 32,768, and it fails with 14.
TEST(ReadTextLineLengthTest, ALineLongerThanTheLongestTextFailsWithOutOfStringSpace) {
  const std::string longest(kLongestText, 'x');
  ProgramOverFiles files;
  // NULs take no room in the text.
  files.OpenOnChannel1("LONG.TXT", longest + "\0\r\n"s + longest + "y\r\n");
  EXPECT_EQ(ReadTextLine(files.program, 1), longest);
  EXPECT_EQ(FailureOf([&] { ReadTextLine(files.program, 1); }), 14);
}

// Append checks the length before it adds anything, so the line stops growing at the limit however
// much of the million bytes remains.
TEST(ReadTextLineLengthTest, AHugeFileWithoutLineEndsFailsInsteadOfFillingTheMemory) {
  ProgramOverFiles files;
  files.OpenOnChannel1("HUGE.TXT", std::string(1'000'000, 'z'));
  EXPECT_EQ(FailureOf([&] { ReadTextLine(files.program, 1); }), 14);
}

}  // namespace
}  // namespace rlx::evaluator
