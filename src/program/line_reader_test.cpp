#include "program/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_test_support/program_over_files.h"
#include "host/file_system.h"
#include "channels/channels.h"
#include "host_test_support/memory_file_system.h"

namespace rlx::program {
namespace {

using namespace std::string_literals;

struct LinesCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;  // every line the file gives; the next read fails
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.what; }

class ReadTextLineTest : public ::testing::TestWithParam<LinesCase> {};

// Reads the case's lines with `read`, then the end: for good, every further read fails the same way.
template <typename Read>
void ExpectLinesThenTheEnd(const LinesCase& c, Read read) {
  ProgramOverFiles files;
  files.OpenOnChannel1("LINES.TXT", c.bytes);
  for (const std::string& expected : c.lines) EXPECT_EQ(read(files.program), expected);
  EXPECT_EQ(FailureOf([&] { read(files.program); }), 62);
  EXPECT_EQ(FailureOf([&] { read(files.program); }), 62);
}

TEST_P(ReadTextLineTest, GivesTheLinesThenFailsAtTheEnd) {
  ExpectLinesThenTheEnd(GetParam(), [](Program& program) { return std::string(ReadTextLine(program, 1)); });
}

// The view in place gives the very lines the copying reader gives, with the same end.
TEST_P(ReadTextLineTest, InPlaceGivesTheSameLinesThenFailsAtTheEnd) {
  ExpectLinesThenTheEnd(GetParam(), [](Program& program) { return std::string(ReadTextLineInPlace(program, 1)); });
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
        LinesCase{"other code page 437 bytes kept", "\xB0\xDB\xFF\r\n", {"\xB0\xDB\xFF"}},
        LinesCase{"a CR LF across the end of a block",
                  std::string(channels::Channels::InputFile::kBlockSize - 3, 'a') + "\r\nb\r\n",
                  {std::string(channels::Channels::InputFile::kBlockSize - 3, 'a'), "b"}},
        LinesCase{"a line across the end of a block",
                  std::string(20000, 'x') + "\r\n" + std::string(20000, 'a') + "\r\n",
                  {std::string(20000, 'x'), std::string(20000, 'a')}}));

TEST(ReadTextLineLengthTest, ALineLongerThanTheLongestTextFailsWithOutOfStringSpace) {
  const std::string longest(kLongestText, 'x');
  ProgramOverFiles files;
  // NULs take no room in the text.
  files.OpenOnChannel1("LONG.TXT", longest + "\0\r\n"s + longest + "y\r\n");
  EXPECT_EQ(ReadTextLine(files.program, 1), longest);
  EXPECT_EQ(FailureOf([&] { ReadTextLine(files.program, 1); }), 14);
}

TEST(ReadTextLineLengthTest, InPlaceTooALineLongerThanTheLongestTextFails) {
  const std::string longest(kLongestText, 'x');
  ProgramOverFiles files;
  files.OpenOnChannel1("LONG.TXT", longest + "\r\n" + longest + "y\r\n");
  EXPECT_EQ(ReadTextLineInPlace(files.program, 1), longest);
  EXPECT_EQ(FailureOf([&] { ReadTextLineInPlace(files.program, 1); }), 14);
}

TEST(ReadTextLineLengthTest, AHugeFileWithoutLineEndsFailsInsteadOfFillingTheMemory) {
  ProgramOverFiles files;
  files.OpenOnChannel1("HUGE.TXT", std::string(1'000'000, 'z'));
  EXPECT_EQ(FailureOf([&] { ReadTextLine(files.program, 1); }), 14);
}

TEST(ReadTextLineChannelTest, EachChannelKeepsItsOwnPlaceAndEnd) {
  ProgramOverFiles files;
  files.OpenOnChannel1("ONE.TXT", "one\rtwo\x1A");
  files.test.files.AddFile("OTHER.TXT", "first\r\nsecond\r\n");
  files.program.channels.OpenInput(2, "OTHER.TXT");
  EXPECT_EQ(ReadTextLine(files.program, 1), "one");
  EXPECT_EQ(ReadTextLine(files.program, 2), "first");
  EXPECT_EQ(ReadTextLine(files.program, 1), "two");
  EXPECT_EQ(FailureOf([&] { ReadTextLine(files.program, 1); }), 62);
  EXPECT_EQ(ReadTextLine(files.program, 2), "second");
}

// --- block edges ----------------------------------------------------------------------------

constexpr size_t kBlock = channels::Channels::InputFile::kBlockSize;

// CR LF lines of 'p' that fill exactly `size` bytes (at least 2), so that what follows them in a
// file starts at that offset.
struct Filler {
  std::string bytes;
  std::vector<std::string> lines;
};

Filler FillTo(size_t size) {
  Filler filler;
  for (size_t left = size; left > 0;) {
    const size_t take = left > 160 ? 80 : left > 80 ? left / 2 : left;
    filler.lines.emplace_back(take - 2, 'p');
    filler.bytes += filler.lines.back() + "\r\n";
    left -= take;
  }
  return filler;
}

struct EdgeCase {
  const char* what;
  std::string before;  // ends at the end of the first block
  std::string after;   // starts the second block
  std::vector<std::string> lines;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.what; }

class BlockEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(BlockEdgeTest, TheRulesHoldAcrossTheEdge) {
  const EdgeCase& c = GetParam();
  const Filler filler = FillTo(kBlock - c.before.size());
  ProgramOverFiles files;
  files.OpenOnChannel1("EDGE.TXT", filler.bytes + c.before + c.after);
  for (const std::string& expected : filler.lines) ASSERT_EQ(ReadTextLine(files.program, 1), expected);
  for (const std::string& expected : c.lines) EXPECT_EQ(ReadTextLine(files.program, 1), expected);
  EXPECT_EQ(FailureOf([&] { ReadTextLine(files.program, 1); }), 62);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, BlockEdgeTest,
    ::testing::Values(
        EdgeCase{"CR ends a block, LF starts the next", "abc\r", "\ndef\r\n", {"abc", "def"}},
        EdgeCase{"CR ends a block, a line starts the next", "abc\r", "def\r\n", {"abc", "def"}},
        EdgeCase{"CR ends a block, a CR starts the next", "abc\r", "\rdef\r\n", {"abc", "", "def"}},
        EdgeCase{"LF ends a block, the CR after it stays", "a\n", "\rb\r\n", {"a\n\rb"}},
        EdgeCase{"LF ends a block, a NUL lets the CR end the line", "a\n", "\0\rb\r\n"s, {"a\n", "b"}},
        EdgeCase{"NUL ends a block", "ab\0"s, "cd\r\n", {"abcd"}},
        EdgeCase{"NUL starts a block", "ab", "\0cd\r\n"s, {"abcd"}},
        EdgeCase{"Ctrl-Z ends a block", "abc\x1A", "def\r\n", {"abc"}},
        EdgeCase{"Ctrl-Z starts a block", "abc", "\x1A" "def\r\n", {"abc"}},
        EdgeCase{"Ctrl-Z after a CR that ends a block", "abc\r", "\x1A" "def\r\n", {"abc"}},
        EdgeCase{"the file ends at the edge after a CR", "abc\r", "", {"abc"}},
        EdgeCase{"the file ends at the edge inside a line", "abc", "", {"abc"}}));

TEST(ReadTextLineLengthTest, TheLongestLineMayCrossABlockEdge) {
  const Filler filler = FillTo(kBlock - 100);
  const std::string longest(kLongestText, 'x');
  ProgramOverFiles files;
  files.OpenOnChannel1("LONG.TXT", filler.bytes + longest + "\r\nnext\r\n");
  for (const std::string& expected : filler.lines) ASSERT_EQ(ReadTextLine(files.program, 1), expected);
  EXPECT_EQ(ReadTextLine(files.program, 1), longest);
  EXPECT_EQ(ReadTextLine(files.program, 1), "next");
}

TEST(ReadTextLineLengthTest, OneCharacterMoreAcrossABlockEdgeFails) {
  const Filler filler = FillTo(kBlock - 100);
  ProgramOverFiles files;
  files.OpenOnChannel1("LONG.TXT", filler.bytes + std::string(kLongestText + 1, 'x') + "\r\nnext\r\n");
  for (const std::string& expected : filler.lines) ASSERT_EQ(ReadTextLine(files.program, 1), expected);
  EXPECT_EQ(FailureOf([&] { ReadTextLine(files.program, 1); }), 14);
}

TEST(ReadTextLineLengthTest, NulsTakeNoRoomEvenOverManyBlocks) {
  ProgramOverFiles files;
  files.OpenOnChannel1("NULS.TXT", "a" + std::string(3 * kBlock, '\0') + "b\r\n");
  EXPECT_EQ(ReadTextLine(files.program, 1), "ab");
}

struct ReadFault {
  host::FileError error;
  int failure;
};

class ReadFaultTest : public ::testing::TestWithParam<ReadFault> {};

TEST_P(ReadFaultTest, AFailedReadInTheMiddleFailsTheLineThatNeedsIt) {
  const Filler filler = FillTo(kBlock - 10);
  ProgramOverFiles files;
  files.program.channels.Install();  // the runtime's own critical-error routine, as in a run
  files.OpenOnChannel1("NET.MTX", filler.bytes + "0123456789ABCDEF\r\nmore\r\n");
  ASSERT_EQ(ReadTextLine(files.program, 1), filler.lines.front());
  files.test.files.FailNext(rlx::fakes::MemoryFileSystem::Operation::Read, GetParam().error);
  for (size_t k = 1; k < filler.lines.size(); ++k) ASSERT_EQ(ReadTextLine(files.program, 1), filler.lines[k]);
  EXPECT_EQ(FailureOf([&] { ReadTextLine(files.program, 1); }), GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(Faults, ReadFaultTest,
                         ::testing::Values(ReadFault{host::FileError::ReadFailed, 57},
                                           ReadFault{host::FileError::NoMedium, 71}));

}  // namespace
}  // namespace rlx::program
