// What the real binary shows of names, file names and words from files or the command line:
// never a byte a terminal would obey, on standard error or in the outputs; and the summary's
// figures exact where its values allow.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "batch_run_support.h"

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace rlx::batch_test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Where a byte of C0 (but a line end, LF or CR LF), DEL or C1 in UTF-8 is, or npos.
size_t FirstControl(const std::string& text) {
  for (size_t k = 0; k < text.size(); ++k) {
    const auto byte = static_cast<uint8_t>(text[k]);
    const auto next = k + 1 < text.size() ? static_cast<uint8_t>(text[k + 1]) : 0;
    const bool lineEnd = byte == '\n' || (byte == '\r' && next == '\n');
    if ((byte < 0x20 && !lineEnd) || byte == 0x7F || (byte == 0xC2 && (next & 0xE0) == 0x80)) return k;
  }
  return std::string::npos;
}

const std::string kTiny = "p      q\r\nweights matrix 3 2 1 1 \r\n      2      3\r\n\r\n      5\r\n";

// Each message that names a file or shows a name or a word, each fed the bytes a terminal obeys.
TEST_F(CommandLineTest, EveryMessageShowsNamesAndFilesWithoutAControlByte) {
  fs::create_directory(dir / "dir\x1b[2J");
  Put("bad\x1b[2J\x07.mtx", "p      q\r\nweights matrix 3 2 1 1 \r\n      x\x1b      3\r\n\r\n      5\r\n");
  Put("nine\x9b.mtx", "weights matrix 3 2 2 1 \r\n    120.5    3.25\r\n      2      2\r\n\r\n      2      1\r\n");
  fs::copy_file(Fixtures() / "onnx" / "gemm_transb.onnx", dir / "m\x07.onnx");
  fs::copy_file(Fixtures() / "onnx" / "gemm_transb.onnx", dir / "esc.onnx");
  Put("esc.names", "rain\x1b[31m,sun\r\nharvest,quality\r\n");
  fs::copy_file(Fixtures() / "onnx" / "gemm_transb.onnx", dir / "c1.onnx");
  Put("c1.names", "rain,sun\r\nharvest,\xC2\x9B" "31mquality\r\n");
  fs::copy_file(Fixtures() / "onnx" / "gemm_transb.onnx", dir / "n\x07.onnx");
  Put("n\x07.names", "rain,sun\r\n");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;  // the whole of standard error
  } cases[] = {
      {{"--format=csv", "bad\x1b[2J\x07.mtx"}, 1,
       "rlx: bad\\x1b[2J\\x07.mtx: line 3, column 7: expected a number, found \"x\\x1b\"\n"},
      {{"nine\x9b.mtx"}, 0,
       "rlx: nine\\x9b.mtx: warning: line 2, column 1: the weights are not in seven-character columns; the program "
       "reads weight 1 of this line as 120, not 120.5\n"},
      {{"dir\x1b[2J"}, 2, "rlx: dir\\x1b[2J is a directory, not a weight file; try 'rlx --help'\n"},
      {{"m\x07.onnx"}, 2, "rlx: m\\x07.onnx is not weight text, which --format=rlx (the default) reads alone: use "
                          "--format=csv|json|svg, or --format=mtx to write it as a weight file; try 'rlx --help'\n"},
      {{"--bog\x1bus"}, 2, "rlx: unknown option '--bog\\x1bus'; try 'rlx --help'\n"},
      {{"-\x07"}, 2, "rlx: unknown option '-\\x07'; try 'rlx --help'\n"},
      {{"--format=\x1b[2J", "esc.onnx"}, 2, "rlx: unknown format '\\x1b[2J' (rlx, csv, json, svg or mtx); try 'rlx --help'\n"},
      {{"--measure=" + std::string(30, 'm'), "esc.onnx"}, 2,
       "rlx: unknown measure '" + std::string(24, 'm') +
           "'... (relevance, unrounded, signed, share, garson, gradient, sensitivity, "
           "integrated-gradients, profile or permutation); try 'rlx --help'\n"},
      {{"--format=csv", "esc.onnx"}, 1,
       "rlx: esc.onnx: names file esc.names: a name holds the control character \\x1b: line 1, byte 5\n"},
      {{"--format=json", "c1.onnx"}, 1,
       "rlx: c1.onnx: names file c1.names: a name holds the control character \\xc2\\x9b: line 2, byte 9\n"},
      {{"--format=svg", "n\x07.onnx"}, 1,
       "rlx: n\\x07.onnx: names file n\\x07.names: 2 input names and no second line of output names for a network "
       "of 2 inputs and 2 outputs\n"},
  };
  for (const Case& c : cases) {
    const Result result = RunRlx(dir, c.arguments);
    const std::string label = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.status, c.status) << label;
    EXPECT_EQ(result.err, c.err) << label;
    EXPECT_EQ(FirstControl(result.err), std::string::npos) << label;
    if (c.status != 0) {
      EXPECT_EQ(FirstControl(result.out), std::string::npos) << label;  // CSV's CR LF aside, nothing
    }
  }
}

// The environment's words, before any file is read.
TEST_F(CommandLineTest, TheEnvironmentsWordsAreShownByTheSameRule) {
  Result result = RunRlx(dir, {}, false, {{"RLX_DISPLAY", "\x1b[2J"}});
  EXPECT_EQ(result.status, 2);
  EXPECT_THAT(result.err, ::testing::StartsWith("rlx: RLX_DISPLAY=\\x1b[2J is no display adapter; the adapters are: "));
  EXPECT_EQ(FirstControl(result.err), std::string::npos);
  result = RunRlx(dir, {}, true, {{"TERM", "x\x1b[2J"}});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, ::testing::StartsWith("rlx: TERM=x\\x1b[2J is not a terminal known here"));
  EXPECT_EQ(FirstControl(result.err), std::string::npos);
}

// The summary's message names both files and both names, each as every message shows them.
TEST_F(CommandLineTest, TheSummarysDisagreementShowsFilesAndNamesByTheSameRule) {
  const std::string longName(30, 'w');
  fs::copy_file(Fixtures() / "onnx" / "gemm_transb.onnx", dir / "a\x1b.onnx");
  Put("a\x1b.names", "rain,sun\r\nharvest,quality\r\n");
  fs::copy_file(Fixtures() / "onnx" / "gemm_transb.onnx", dir / "b\xC2\x9B.onnx");
  Put("b\xC2\x9B.names", "rain," + longName + "\r\nharvest,quality\r\n");
  const Result result = RunRlx(dir, {"--summary", "--format=csv", "a\x1b.onnx", "b\xC2\x9B.onnx"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "rlx: not trainings of one network: b\\xc2\\x9b.onnx names input 2 \"" +
                            longName.substr(0, 24) + "\"... where a\\x1b.onnx names it \"sun\"\n");
  EXPECT_THAT(result.out, IsEmpty());
}

// A names file refused for a control character gives no row: CSV never carries its bytes.
TEST_F(CommandLineTest, ANameWithAControlCharacterReachesNoOutput) {
  const std::vector<std::string> names = {"a\x1b[2Jb", "bell\x07", std::string("nul\0", 4), "del\x7f", "csi\xC2\x9B",
                                          "\"two\nlines\"", "tab\t"};
  for (const std::string& name : names) {
    fs::copy_file(Fixtures() / "onnx" / "gemm_transb.onnx", dir / "net.onnx", fs::copy_options::overwrite_existing);
    Put("net.names", "rain," + name + "\r\nharvest,quality\r\n");
    for (const char* format : {"--format=csv", "--format=json", "--format=svg"}) {
      const Result result = RunRlx(dir, {format, "net.onnx"});
      EXPECT_EQ(result.status, 1) << format << " " << name;
      EXPECT_THAT(result.err, HasSubstr("rlx: net.onnx: names file net.names: a name holds the control character "))
          << name;
      EXPECT_EQ(FirstControl(result.err), std::string::npos) << name;
      EXPECT_EQ(result.out.find("rain"), std::string::npos) << name;
    }
  }
}

// The mean of equal values is that value, with sd 0, for a thousand files as for two; a single
// file has no sd; two values their plain mean.
TEST_F(CommandLineTest, TheSummaryOfIdenticalFilesIsExact) {
  const std::string tiny = Slurp(fs::path(RLX_SOURCE_DIR) / "examples" / "TINY.mtx");
  std::vector<std::string> thousand = {"--summary", "--format=csv", "--measure=unrounded"};
  for (int k = 0; k < 1000; ++k) {
    thousand.push_back("T" + std::to_string(k) + ".mtx");
    Put(thousand.back(), tiny);
  }
  Put("TWO.mtx", "p      q\r\nweights matrix 3 2 1 1 \r\n      2      4\r\n\r\n      1\r\n");
  Put("ONE.mtx", "p      q\r\nweights matrix 3 2 1 1 \r\n      1      3\r\n\r\n      1\r\n");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string rows;
  } cases[] = {
      {"a thousand identical files", thousand,
       "unrounded,1,,1,OUT#1,1000,111.595659,0,111.595659,111.595659,2,1\r\n"
       "unrounded,2,,1,OUT#1,1000,114.87239499999998,0,114.87239499999998,114.87239499999998,1,1\r\n"},
      {"one file", {"--summary", "--format=csv", "ONE.mtx"},
       "relevance,1,,1,OUT#1,1,1,,1,1,2,\r\nrelevance,2,,1,OUT#1,1,3,,3,3,1,\r\n"},
      {"two values", {"--summary", "--format=csv", "ONE.mtx", "TWO.mtx"},
       "relevance,1,,1,OUT#1,2,1.5,0.7071067811865476,1,2,2,1\r\n"
       "relevance,2,,1,OUT#1,2,3.5,0.7071067811865476,3,4,1,1\r\n"},
  };
  for (const Case& c : cases) {
    const Result result = RunRlx(dir, c.arguments);
    EXPECT_EQ(result.status, 0) << c.what << result.err;
    EXPECT_EQ(WithoutHeader(result.out), c.rows) << c.what;
  }
}

}  // namespace
}  // namespace rlx::batch_test
