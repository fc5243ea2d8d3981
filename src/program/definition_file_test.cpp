#include "program/definition_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "program/line_reader.h"
#include "program_test_support/program_over_files.h"
#include "program/relevance.h"
#include "pc/dos.h"

namespace rlx::program {
namespace {

using Names = std::vector<std::string>;

class DefinitionFileTest : public ::testing::Test, public ProgramOverFiles {
 protected:
  // Creates the arrays for the sizes and reads the names of NET.DEF.
  std::optional<int> Read(int inputs, int outputs) {
    program.baseName = "NET";
    program.network.nInputs = static_cast<int16_t>(inputs);
    program.network.nHidden = 1;
    program.network.nOutputs = static_cast<int16_t>(outputs);
    CreateEvaluationArrays(program);
    return FailureOf([&] { ReadNames(program); });
  }

  Names InputNames() const { return Names(program.network.inputNames.begin() + 1, program.network.inputNames.end()); }
  Names OutputNames() const {
    return Names(program.network.outputNames.begin() + 1, program.network.outputNames.end());
  }
};

TEST_F(DefinitionFileTest, WithoutADefinitionFileThereAreNoNames) {
  test.files.AddFile("OTHER.DEF", "in\r\nout\r\nminimum\r\n");
  ASSERT_EQ(Read(2, 1), std::nullopt);
  EXPECT_EQ(program.network.haveNames, 0);
  EXPECT_EQ(InputNames(), Names(2));
  EXPECT_EQ(OutputNames(), Names(1));
}

struct NamesCase {
  const char* what;
  std::string contents;
  int inputs, outputs;
  Names inputNames, outputNames;
};

void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.what; }

class ReadNamesTest : public DefinitionFileTest, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(ReadNamesTest, TakesTheTwoLinesBeforeTheMinimumLine) {
  const NamesCase& c = GetParam();
  test.files.AddFile("NET.DEF", c.contents);
  ASSERT_EQ(Read(c.inputs, c.outputs), std::nullopt);
  EXPECT_EQ(program.network.haveNames, -1);
  EXPECT_EQ(InputNames(), c.inputNames);
  EXPECT_EQ(OutputNames(), c.outputNames);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadNamesTest,
    ::testing::Values(
        NamesCase{"names in 8-character fields", "a comment\r\nabc     abcdef\r\nabcd\r\nminimum 1\r\n", 2, 1,
                  {"abc     ", "abcdef"}, {"abcd"}},
        NamesCase{"only the two lines right before it",
                  "first\r\nsecond\r\nINPUT1  INPUT2\r\nOUTPUT1\r\nminimum\r\n", 2, 1, {"INPUT1  ", "INPUT2"},
                  {"OUTPUT1"}},
        NamesCase{"capitals do not count", "x\r\nin\r\nout\r\nMINIMUM\r\nMinimum\r\nA\r\nB\r\nthe minimum\r\n", 1,
                  1, {"A"}, {"B"}},
        NamesCase{"inside a longer word", "IN\r\nOUT\r\nsubminimums and more\r\n", 1, 1, {"IN"}, {"OUT"}},
        NamesCase{"last line without a line end", "IN\r\nOUT\r\nminimum", 1, 1, {"IN"}, {"OUT"}},
        NamesCase{"everything after it unread", "IN\r\nOUT\r\nminimum\r\n\x1A" "garbage", 1, 1, {"IN"}, {"OUT"}},
        NamesCase{"a short name line", "alpha   beta\r\nout\r\nminimum\r\n", 3, 1, {"alpha   ", "beta", ""}, {"out"}},
        NamesCase{"a long name line", "alpha   beta    gamma\r\nout1    out2\r\nminimum\r\n", 1, 1, {"alpha   "},
                  {"out1    "}},
        NamesCase{"blanks kept", "         lead\r\n  x\r\nminimum\r\n", 2, 1, {"        ", " lead"}, {"  x"}},
        NamesCase{"no outputs or inputs", "in\r\nout\r\nminimum\r\n", 0, 0, {}, {}},
        // With fewer than two lines ahead of the minimum line the missing ones are empty.
        NamesCase{"minimum in the second line", "OUT\r\nminimum\r\n", 1, 1, {""}, {"OUT"}},
        NamesCase{"minimum in the first line", "minimum\r\n", 1, 1, {""}, {""}},
        NamesCase{"line feed line ends make the minimum line the only one", "in\nout\nminimum\n", 1, 1, {""},
                  {""}}));

TEST_F(DefinitionFileTest, FilesWithoutAMinimumLineFailWithInputPastEnd) {
  for (const char* contents : {"in\r\nout\r\nMINIMUM\r\n", "", "in\nout\n", "in\r\nout\r\n\x1Aminimum\r\n"}) {
    test.files.AddFile("NET.DEF", contents);
    EXPECT_EQ(Read(1, 1), 62) << '"' << contents << '"';
    EXPECT_EQ(program.location.unit, unit::kNames);
    program.channels.CloseAll();
    test.files.Remove("NET.DEF");
  }
}

TEST_F(DefinitionFileTest, AFileThatCannotBeOpenedEndsWithTheOpensFailure) {
  program.channels.Install();
  test.files.AddFile("NET.DEF", "in\r\nout\r\nminimum\r\n");
  test.files.FailNext(rlx::fakes::MemoryFileSystem::Operation::OpenRead, host::FileError::Busy, -1);
  EXPECT_EQ(Read(1, 1), 70);  // Permission denied
}

TEST_F(DefinitionFileTest, TheFileIsClosedAfterReading) {
  test.files.AddFile("NET.DEF", "in\r\nout\r\nminimum\r\nmore\r\n");
  ASSERT_EQ(Read(1, 1), std::nullopt);
  // Channel 1 is free for the next file.
  EXPECT_EQ(FailureOf([&] { program.channels.OpenInput(1, "NET.DEF"); }), std::nullopt);
}

TEST_F(DefinitionFileTest, ASmallerNetworkAfterALargerOneTakesNothingFromTheFirst) {
  test.files.AddFile("NET.DEF", "comment\r\nIN1     IN2     IN3\r\nOUT1    OUT2\r\nminimum\r\n");
  ASSERT_EQ(Read(3, 2), std::nullopt);
  test.files.Remove("NET.DEF");

  // The weight file of the next network ended at a Ctrl-Z; the definition file starts afresh.
  OpenOnChannel1("NEXT.MTX", "weights 0 3 2 1 1 \x1A");
  ReadTextLine(program, 1);
  ASSERT_EQ(FailureOf([&] { ReadTextLine(program, 1); }), 62);
  program.channels.CloseAll();
  test.files.AddFile("NET.DEF", "SOLO\r\nminimum\r\n");
  ASSERT_EQ(Read(2, 1), std::nullopt);
  EXPECT_EQ(InputNames(), Names(2));
  EXPECT_EQ(OutputNames(), Names{"SOLO"});
}

}  // namespace
}  // namespace rlx::program
