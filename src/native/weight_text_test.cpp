#include "native/weight_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace rlx::native {
namespace {

Network Read(std::string_view text, unsigned threads = 1) {
  MemorySource source(text);
  return ReadWeightText(source, {.threads = threads});
}

std::string FailureOf(std::string_view text) {
  try {
    Read(text);
  } catch (const ReadFailure& failure) {
    return failure.what();
  }
  return "(read)";
}

const std::string kHeader = "weights x 3 2 2 1 \r\n";

TEST(WeightTextTest, ReadsThePreambleTheSizesAndBothBlocks) {
  const Network network = Read(
      "a preamble line   with six blanks\r\n"
      "weights matrix 3 2 3 1 \r\n"
      "    1.5   -2.5\r\n"
      "  0.125      4\r\n"
      "     -1      0\r\n"
      "\r\n"
      "      7      8      9\r\n"
      "lines after the last block are never read\r\n");
  EXPECT_EQ(network.sizes, (std::vector<size_t>{2, 3, 1}));
  ASSERT_EQ(network.layers.size(), 2u);
  EXPECT_EQ(network.layers[0].rows, 3u);
  EXPECT_EQ(network.layers[0].columns, 2u);
  EXPECT_EQ(network.layers[0].values, (std::vector<double>{1.5, -2.5, 0.125, 4, -1, 0}));
  EXPECT_EQ(network.layers[1].values, (std::vector<double>{7, 8, 9}));
  EXPECT_TRUE(network.inputNames.empty());
}

// One hidden line of a 2-2-1 network in many spellings: how it is read, the other lines plain.
struct LineCase {
  const char* what;
  std::string line;
  double first, second;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

class WeightLineFormTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(WeightLineFormTest, ReadsTheWeights) {
  const Network network = Read(kHeader + GetParam().line + "\r\n      1      1\r\n\r\n      1      1\r\n");
  EXPECT_EQ(network.layers[0].values[0], GetParam().first);
  EXPECT_EQ(network.layers[0].values[1], GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, WeightLineFormTest,
    ::testing::Values(LineCase{"columns", "    1.5   -2.5", 1.5, -2.5},
                      LineCase{"numbers anywhere in their columns", "1.5    -2.5   ", 1.5, -2.5},
                      LineCase{"the last column cut short", "    1.5 -2.5", 1.5, -2.5},
                      LineCase{"trailing blanks", "    1.5   -2.5        ", 1.5, -2.5},
                      LineCase{"other bases and D exponents", "   &H1F1.5D+02", 31, 150},
                      LineCase{"a tab in a column", "\t1.5\t  -2.5", 1.5, -2.5},
                      LineCase{"free form, tabs", "1.5\t-2.5", 1.5, -2.5},
                      LineCase{"free form, more decimals", "1.500000000000000000e+00 -2.500000000000000000e+00", 1.5, -2.5},
                      LineCase{"free form, nine-character fields", "  120.000  340.000", 120, 340},
                      LineCase{"digits running across the columns", "12345678", 1234567, 8},
                      LineCase{"a NUL is dropped", std::string("    1.5\0   -2.5", 15), 1.5, -2.5},
                      LineCase{"-0 reads as 0", "     -0    0.0", 0.0, 0.0}));

// The malformed files and what each gets; the file is a 2-2-1 network unless the case says.
struct MalformedCase {
  const char* what;
  std::string file;
  std::string message;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.what; }

class MalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedTest, FailsNamingTheLineAndColumn) { EXPECT_EQ(FailureOf(GetParam().file), GetParam().message); }

std::string WithHidden(const std::string& line) { return kHeader + line + "\r\n      1      1\r\n\r\n      1      1\r\n"; }

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedTest,
    ::testing::Values(
        MalformedCase{"a nine-character field", WithHidden("-1.234567-2.345678"),
                      "line 2, column 1: expected a number, found \"-1.234567-2.345678\""},
        MalformedCase{"a missing weight", WithHidden("    1.5"),
                      "line 2, column 8: expected the 2 weights into hidden unit 1, found 1"},
        MalformedCase{"a blank column", WithHidden("           2.5"),
                      "line 2, column 1: expected the 2 weights into hidden unit 1, found 1"},
        MalformedCase{"an extra weight", WithHidden("    1.5    2.5    3.5"),
                      "line 2, column 19: expected the 2 weights into hidden unit 1, found 3"},
        MalformedCase{"a word", WithHidden("    1.5    abc"), "line 2, column 12: expected a number, found \"abc\""},
        MalformedCase{"NaN", WithHidden("    NaN    2.5"), "line 2, column 5: expected a number, found \"NaN\""},
        MalformedCase{"Inf", WithHidden("    1.5   -Inf"), "line 2, column 11: expected a number, found \"-Inf\""},
        MalformedCase{"a number and letters", WithHidden(" 1.5abc    2.5"),
                      "line 2, column 2: expected a number, found \"1.5abc\""},
        MalformedCase{"an exponent alone", WithHidden("     E5    2.5"), "line 2, column 6: expected a number, found \"E5\""},
        MalformedCase{"a sign apart from its digits", WithHidden("  - 1.5    2.5"),
                      "line 2, column 3: expected a number, found \"-\""},
        MalformedCase{"beyond a double", WithHidden("  1e999    2.5"),
                      "line 2, column 3: expected a number within the range of a double, found \"1e999\""},
        MalformedCase{"a tab-separated line short of a weight", WithHidden("1.5\t"),
                      "line 2, column 5: expected the 2 weights into hidden unit 1, found 1"},
        MalformedCase{"a wrong output line", kHeader + "      1      1\r\n      1      1\r\n\r\n      1\r\n",
                      "line 5, column 8: expected the 2 weights into output 1, found 1"},
        MalformedCase{"a block shorter than its size",
                      kHeader + "      1      1\r\n\r\n      1      1\r\n",
                      "line 3, column 1: expected the 2 weights into hidden unit 2, found an empty line"},
        MalformedCase{"a block longer than its size",
                      kHeader + "      1      1\r\n      1      1\r\n      1      1\r\n\r\n      1      1\r\n",
                      "line 5, column 1: expected the 2 weights into output 1, found an empty line"},
        MalformedCase{"a truncated hidden block", kHeader + "      1      1\r\n",
                      "line 3, column 1: expected line 2 of 2 of the hidden block, found the end of the file"},
        MalformedCase{"a Ctrl-Z inside a block", kHeader + "      1      1\r\n\x1a      1      1\r\n\r\n      1      1\r\n",
                      "line 3, column 1: expected line 2 of 2 of the hidden block, found the end of the file"},
        MalformedCase{"no separator", kHeader + "      1      1\r\n      1      1\r\n",
                      "line 4, column 1: expected the separator line before the output block, found the end of the file"},
        MalformedCase{"a truncated output block", kHeader + "      1      1\r\n      1      1\r\n\r\n",
                      "line 5, column 1: expected line 1 of 1 of the output block, found the end of the file"},
        MalformedCase{"a negative size", "weights x 3 -2 2 1 \r\n",
                      "line 1, column 13: expected a number of inputs of at least 1, found \"-2\""},
        MalformedCase{"a size of 0", "weights x 3 2 0 1 \r\n",
                      "line 1, column 15: expected a number of hidden units of at least 1, found \"0\""},
        MalformedCase{"a size that is no number", "weights x 3 2 2 abc \r\n",
                      "line 1, column 17: expected a number of outputs of at least 1, found \"abc\""},
        MalformedCase{"a size beyond a double", "weights x 3 2 1e999 1 \r\n",
                      "line 1, column 15: expected a number of hidden units within range, found \"1e999\""},
        MalformedCase{"a size beyond any memory", "weights x 3 2 1e15 1 \r\n",
                      "line 1, column 15: expected a number of hidden units within range, found \"1e15\""},
        MalformedCase{"a layer count beyond a double", "weights x 1e999 2 2 1 \r\n",
                      "line 1, column 11: expected a layer count within range, found \"1e999\""},
        MalformedCase{"a layer count without its sizes", "weights x 4 2 2 1 \r\n",
                      "line 1, column 19: expected as many layer sizes as the layer count \"4\" gives, each followed by "
                      "a blank, found 3"},
        MalformedCase{"a preamble line of five blanks", "one two three four five six\r\n" + kHeader,
                      "line 1, column 28: expected at least six blanks on every line up to the weights line, found 5"},
        MalformedCase{"a long preamble line of five blanks",
                      std::string(2999, 'x') + " " + std::string(3000, 'y') + "    \r\n" + kHeader,
                      "line 1, column 6005: expected at least six blanks on every line up to the weights line, found 5"},
        MalformedCase{"a weights line without its last blank", "weights x 3 2 2 1\r\n",
                      "line 1, column 18: expected at least six blanks on every line up to the weights line, found 5"},
        MalformedCase{"no weights line", "Weights x 3 2 2 1 \r\n",
                      "line 2, column 1: expected a weights line, found the end of the file"},
        MalformedCase{"an empty file", "", "line 1, column 1: expected a weights line, found the end of the file"},
        MalformedCase{"a claim of 10^12 weights",
                      "weights x 3 1000000 1000000 1 \r\n      1      1\r\n",
                      "line 2, column 15: expected the 1000000 weights into hidden unit 1, found 2"}));

// The mark of a text saved as UTF-8 is skipped at the file's start, before a preamble or the
// weights line, and counts in no column; anywhere else it is text.
TEST(WeightTextTest, AByteOrderMarkAtTheStartIsSkipped) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string body = "      1      2\r\n      3      4\r\n\r\n      5      6\r\n";
  for (const std::string& file : {bom + kHeader + body, bom + "a preamble line   with six blanks\r\n" + kHeader + body}) {
    WeightTextNotes notes;
    MemorySource source(file);
    EXPECT_EQ(ReadWeightText(source, {.threads = 1}, &notes).layers[1].values, (std::vector<double>{5, 6}));
    EXPECT_TRUE(notes.byteOrderMark);
  }
  EXPECT_EQ(FailureOf(bom + "weights x 3 2 abc 1 \r\n"),
            "line 1, column 15: expected a number of hidden units of at least 1, found \"abc\"");
  EXPECT_EQ(FailureOf("a preamble line   with six blanks\r\n" + bom + kHeader + body),
            "line 5, column 1: expected at least six blanks on every line up to the weights line, found 0");
}

TEST(WeightTextTest, APreambleLineOfThousandsOfBlanks) {
  const Network network = Read(std::string(5000, ' ') + "x\r\n" + kHeader + "      1      2\r\n      3      4\r\n\r\n      5      6\r\n");
  EXPECT_EQ(network.layers[1].values, (std::vector<double>{5, 6}));
}

TEST(WeightTextTest, LineEndsOfEveryKind) {
  const std::string lf = "weights x 3 1 1 1 \n      2\n\n      3\n";
  const std::string cr = "weights x 3 1 1 1 \r      2\r\r      3";
  for (const std::string& file : {lf, cr}) {
    const Network network = Read(file);
    EXPECT_EQ(network.layers[0].values, std::vector<double>{2});
    EXPECT_EQ(network.layers[1].values, std::vector<double>{3});
  }
}

TEST(WeightTextTest, LayerCountBelowThreeAndHalfSizesAsTheProgramReadsThem) {
  const Network network = Read("weights x 0 2.5 1 1 \r\n      1      2\r\n\r\n      3\r\n");
  EXPECT_EQ(network.sizes, (std::vector<size_t>{2, 1, 1}));
}

TEST(WeightTextTest, ReadsADeeperNetwork) {
  const Network network = Read(
      "weights x 4 2 3 2 2 \r\n"
      "      1      2\r\n      3      4\r\n      5      6\r\n"
      "\r\n"
      "      1      0     -1\r\n      2      2      2\r\n"
      "separator lines may hold anything\r\n"
      "    0.5    0.25\r\n     -1      1\r\n");
  EXPECT_EQ(network.sizes, (std::vector<size_t>{2, 3, 2, 2}));
  ASSERT_EQ(network.layers.size(), 3u);
  EXPECT_EQ(network.layers[1].rows, 2u);
  EXPECT_EQ(network.layers[1].columns, 3u);
  EXPECT_EQ(network.layers[1](0, 2), -1.0);
  EXPECT_EQ(network.layers[2].values, (std::vector<double>{0.5, 0.25, -1, 1}));
  EXPECT_EQ(FailureOf("weights x 4 2 1 1 1 \r\n      1      1\r\n\r\n      1\r\n"),
            "line 5, column 1: expected the separator line before the output block, found the end of the file");
  EXPECT_EQ(FailureOf("weights x 4 2 1 1 1 \r\n      1      1\r\n\r\n      1 x\r\n"),
            "line 4, column 9: expected a number, found \"x\"");
  EXPECT_EQ(FailureOf("weights x 5 2 1 1 1 1 \r\n      1      1\r\n\r\n      1      1\r\n"),
            "line 4, column 14: expected the 1 weight into unit 1 of hidden layer 2, found 2");
}

// A line of many columns is read in pieces: the result is the same for any number of threads.
TEST(WeightTextTest, LongLinesReadTheSameOnAnyNumberOfThreads) {
  constexpr size_t kInputs = 50'000;
  std::string line;
  for (size_t i = 0; i < kInputs; ++i) {
    char column[16];
    std::snprintf(column, sizeof column, "%7.3f", static_cast<double>(i % 1999) / 20.0 - 49.0);
    line += column;
  }
  const std::string file = "weights x 3 " + std::to_string(kInputs) + " 2 1 \r\n" + line + "\r\n" + line + "\r\n\r\n" +
                           "      1      1\r\n";
  const Network one = Read(file, 1), four = Read(file, 4);
  EXPECT_EQ(one.layers[0].values, four.layers[0].values);
  EXPECT_EQ(one.layers[0].values[kInputs + 7], -48.65);

  std::string broken = file;
  broken[file.find('\n') + 1 + 7 * 40'000 + 3] = 'x';  // inside column 40,001 of the first hidden line
  try {
    Read(broken, 4);
    FAIL() << "read";
  } catch (const ReadFailure& failure) {
    EXPECT_STREQ(failure.what(), "line 2, column 280001: expected a number in the seven-character column 40001, found \"-48x000\"");
  }
}

// Only a regular file is read: a FIFO without a writer or a device is refused before it is
// opened, so nothing waits.
TEST(WeightTextTest, AFileThatIsMissingAFifoOrADeviceIsRefused) {
  EXPECT_THROW(ReadWeightTextFile("/nonexistent/NET.mtx"), ReadFailure);
  const std::string fifo = ::testing::TempDir() + "/weight_text_fifo";
  std::remove(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/null"), std::string("/dev/zero")}) {
    try {
      ReadWeightTextFile(path);
      ADD_FAILURE() << path << " read";
    } catch (const ReadFailure& failure) {
      EXPECT_STREQ(failure.what(), "not a regular file") << path;
    }
  }
  std::remove(fifo.c_str());
}

}  // namespace
}  // namespace rlx::native
