#include "program/weight_file.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "program/line_reader.h"
#include "program/parse_number.h"
#include "program_test_support/program_over_files.h"
#include "program/relevance.h"

namespace rlx::program {
namespace {

struct SplitCase {
  const char* line;
  std::array<const char*, 6> fields;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class SplitHeaderFieldsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitHeaderFieldsTest, CutsAtSingleBlanks) {
  const auto fields = SplitHeaderFields(GetParam().line);
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(fields[k], GetParam().fields[k]) << "field " << k + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitHeaderFieldsTest,
    ::testing::Values(SplitCase{"weights 0 3 2 4 1 ", {"weights", "0", "3", "2", "4", "1"}},
                      SplitCase{" weights 0 3 2 4 1", {"", "weights", "0", "3", "2", "4"}},
                      SplitCase{"weights  3 2 4 1 ", {"weights", "", "3", "2", "4", "1"}},
                      SplitCase{"weights 0 3 2 4 1 and the rest", {"weights", "0", "3", "2", "4", "1"}},
                      SplitCase{"weights\t0 3 2 4 1  ", {"weights\t0", "3", "2", "4", "1", ""}},
                      SplitCase{"      ", {"", "", "", "", "", ""}}));

TEST(SplitHeaderFieldsTest, FewerThanSixBlanksIsAnIllegalFunctionCall) {
  for (const char* line : {"weights 0 3 2 4 1", "a b c d e f", "", "weights\t0\t3\t2\t4\t1\t", "     "}) {
    EXPECT_EQ(FailureOf([&] { SplitHeaderFields(line); }), 5) << '"' << line << '"';
  }
}

struct SizeCase {
  const char* field;
  std::optional<int16_t> size;  // nullopt: fails with Overflow
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << '"' << c.field << '"'; }

class SizeOfTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeOfTest, RoundsHalfToEvenWithinSixteenBits) {
  int16_t size = 0;
  const std::optional<int> failure = FailureOf([&] { size = SizeOf(GetParam().field); });
  if (GetParam().size) {
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_EQ(size, *GetParam().size);
  } else {
    EXPECT_EQ(failure, 6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SizeOfTest,
    ::testing::Values(SizeCase{"2.5", 2}, SizeCase{"3.5", 4}, SizeCase{"-2.5", -2}, SizeCase{"-3.5", -4},
                      SizeCase{"2.4", 2}, SizeCase{"2.6", 3}, SizeCase{"0.5", 0}, SizeCase{"1E1", 10},
                      SizeCase{"", 0}, SizeCase{"x", 0}, SizeCase{"&HFFFF", -1}, SizeCase{"32767", 32767},
                      SizeCase{"32767.4", 32767}, SizeCase{"-32768.5", -32768}, SizeCase{"32767.5", std::nullopt},
                      SizeCase{"40000", std::nullopt}, SizeCase{"-32769", std::nullopt},
                      SizeCase{"1e400", std::nullopt}));

struct ColumnCase {
  const char* line;
  int column;
  double weight;
};

void PrintTo(const ColumnCase& c, std::ostream* os) { *os << '"' << c.line << "\" column " << c.column; }

class WeightColumnTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(WeightColumnTest, ReadsSevenCharacterColumns) {
  EXPECT_EQ(ParseNumber(WeightColumn(GetParam().line, GetParam().column)), GetParam().weight);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WeightColumnTest,
    ::testing::Values(ColumnCase{"  0.125", 1, 0.125}, ColumnCase{"-1.5   ", 1, -1.5}, ColumnCase{" - 1.5 ", 1, -1.5},
                      ColumnCase{"      1  2.5", 2, 2.5}, ColumnCase{"      1  2.5", 3, 0.0},
                      ColumnCase{"", 1, 0.0}, ColumnCase{"   0.25   -0.5   0.75", 3, 0.75},
                      // A number wider than its column runs into the next one.
                      ColumnCase{"1234567890", 1, 1234567.0}, ColumnCase{"1234567890", 2, 890.0}));

// The files below follow the layout the simulator writes: a preamble, the weights line, the
// hidden block, a separator and the output block, with CR LF line ends.
class WeightFileTest : public ::testing::Test, public ProgramOverFiles {
 protected:
  std::optional<int> ReadSizes(const std::string& contents) {
    OpenOnChannel1("NET.MTX", contents);
    return FailureOf([&] { ReadLayerSizes(program); });
  }

  // Reads the whole file as the cycle does, up to and including the weight blocks.
  std::optional<int> ReadAll(const std::string& contents) {
    OpenOnChannel1("NET.MTX", contents);
    return FailureOf([&] {
      ReadLayerSizes(program);
      CreateEvaluationArrays(program);
      ReadWeightBlocks(program);
    });
  }
};

TEST_F(WeightFileTest, TakesTheSizesFromTheWeightsLineAndStopsAfterIt) {
  ASSERT_EQ(ReadSizes("a preamble line with at least six blanks\r\n"
                      "Weights 0 9 9 9 9 \r\n"
                      " weights 0 9 9 9 9 \r\n"
                      "weightsX 0 9 9 9 9 \r\n"
                      "weights 0 3 2 4 1 \r\n"
                      "next line\r\n"),
            std::nullopt);
  EXPECT_EQ(program.network.nLayers, 3);
  EXPECT_EQ(program.network.nInputs, 2);
  EXPECT_EQ(program.network.nHidden, 4);
  EXPECT_EQ(program.network.nOutputs, 1);
  EXPECT_EQ(ReadTextLine(program, 1), "next line");
}

TEST_F(WeightFileTest, SizeFieldsAreRoundedNumbers) {
  ASSERT_EQ(ReadSizes("weights x 2.5 3.5 1E1 &H3 \r\n"), std::nullopt);
  EXPECT_EQ(program.network.nLayers, 2);
  EXPECT_EQ(program.network.nInputs, 4);
  EXPECT_EQ(program.network.nHidden, 10);
  EXPECT_EQ(program.network.nOutputs, 3);
}

struct ScanFailureCase {
  const char* what;
  const char* contents;
  int failure;
};

void PrintTo(const ScanFailureCase& c, std::ostream* os) { *os << c.what; }

class ReadLayerSizesFailureTest : public WeightFileTest, public ::testing::WithParamInterface<ScanFailureCase> {};

TEST_P(ReadLayerSizesFailureTest, Fails) { EXPECT_EQ(ReadSizes(GetParam().contents), GetParam().failure); }

INSTANTIATE_TEST_SUITE_P(
    Files, ReadLayerSizesFailureTest,
    ::testing::Values(
        ScanFailureCase{"no blank after the last field", "weights 0 3 2 4 1\r\n", 5},
        ScanFailureCase{"a preamble line with five blanks", "a b c d e f\r\nweights 0 3 2 4 1 \r\n", 5},
        ScanFailureCase{"an empty preamble line", "\r\nweights 0 3 2 4 1 \r\n", 5},
        ScanFailureCase{"five blanks in a long line", "abcdefgh ijklmnop qrstuvwx yz012345 6789ABCD EFGH\r\n"
                                                      "weights 0 3 2 4 1 \r\n", 5},
        ScanFailureCase{"five blanks together", "12345678     12345678\r\nweights 0 3 2 4 1 \r\n", 5},
        ScanFailureCase{"six blanks, then the file ends", "abcdefghijklmnopqrstu      \r\n", 62},
        ScanFailureCase{"six blanks across a word, then the end", "abcdef  \x80\xFF    x\r\n", 62},
        ScanFailureCase{"only a capitalised weights line", "Weights 0 3 2 4 1 \r\n", 62},
        ScanFailureCase{"empty file", "", 62},
        ScanFailureCase{"a size beyond 16 bits", "weights 0 3 2 4 40000 \r\n", 6},
        ScanFailureCase{"a size beyond the double range", "weights 0 1e999 2 4 1 \r\n", 6},
        ScanFailureCase{"Ctrl-Z before the weights line", "a b c d e f g\r\n\x1Aweights 0 3 2 4 1 \r\n", 62}));

TEST_F(WeightFileTest, SizesAreConvertedFromOutputsBackToLayers) {
  program.network.nLayers = program.network.nInputs = program.network.nHidden = program.network.nOutputs = 99;
  EXPECT_EQ(ReadSizes("weights 0 40000 2 4 1 \r\n"), 6);
  EXPECT_EQ(program.network.nOutputs, 1);
  EXPECT_EQ(program.network.nHidden, 4);
  EXPECT_EQ(program.network.nInputs, 2);
  EXPECT_EQ(program.network.nLayers, 99);
}

TEST_F(WeightFileTest, FillsBothBlocksByColumn) {
  ASSERT_EQ(ReadAll("preamble . . . . . .\r\n"
                    "weights 0 3 3 2 2 \r\n"
                    "      1     -2  0.125\r\n"
                    "    0.5      3\r\n"
                    "separator, whatever it holds\r\n"
                    "     -4      2 1e999 beyond the last column\r\n"
                    "\r\n"
                    "never read: 1e999\r\n"),
            std::nullopt);
  EXPECT_EQ(program.network.weightsIH(1, 1), 1.0);
  EXPECT_EQ(program.network.weightsIH(1, 2), -2.0);
  EXPECT_EQ(program.network.weightsIH(1, 3), 0.125);
  EXPECT_EQ(program.network.weightsIH(2, 1), 0.5);
  EXPECT_EQ(program.network.weightsIH(2, 2), 3.0);
  EXPECT_EQ(program.network.weightsIH(2, 3), 0.0);  // past the end of a short line
  EXPECT_EQ(program.network.weightsHO(1, 1), -4.0);
  EXPECT_EQ(program.network.weightsHO(1, 2), 2.0);
  EXPECT_EQ(program.network.weightsHO(2, 1), 0.0);  // an empty line
  EXPECT_EQ(program.network.weightsHO(2, 2), 0.0);
  EXPECT_EQ(ReadTextLine(program, 1), "never read: 1e999");
}

TEST_F(WeightFileTest, WithoutHiddenUnitsTheSeparatorFollowsTheWeightsLine) {
  ASSERT_EQ(ReadAll("weights 0 3 2 0 2 \r\n"
                    "separator\r\n"
                    "output line 1\r\n"
                    "output line 2\r\n"
                    "rest\r\n"),
            std::nullopt);
  EXPECT_EQ(ReadTextLine(program, 1), "rest");
}

TEST_F(WeightFileTest, TheSeparatorIsReadEvenWithNothingElseToRead) {
  EXPECT_EQ(ReadAll("weights 0 3 0 0 0 \r\nseparator\r\n"), std::nullopt);
  EXPECT_EQ(ReadAll("weights 0 3 0 0 0 \r\n"), 62);
}

TEST_F(WeightFileTest, FilesEndingTooEarlyFailWithInputPastEnd) {
  const char* kWeightsLine = "weights 0 3 2 2 1 \r\n";
  for (const std::string body : {"      1      2\r\n",                                  // inside the hidden block
                                 "      1      2\r\n      3      4\r\n",                // at the separator
                                 "      1      2\r\n      3      4\r\nsep\r\n",         // inside the output block
                                 "      1      2\r\n\x1A      3      4\r\nsep\r\n1 1\r\n"}) {  // Ctrl-Z in a block
    EXPECT_EQ(ReadAll(kWeightsLine + body), 62) << body;
  }
}

TEST_F(WeightFileTest, AFileWithLineFeedLineEndsCannotBeEvaluated) {
  EXPECT_EQ(ReadAll("weights 0 3 2 2 1 \n      1      2\n      3      4\nsep\n      1      1\n"), 62);
}

TEST_F(WeightFileTest, AWeightBeyondTheDoubleRangeIsAnOverflow) {
  EXPECT_EQ(ReadAll("weights 0 3 1 1 1 \r\n  1e999\r\nsep\r\n      1\r\n"), 6);
}

}  // namespace
}  // namespace rlx::program
