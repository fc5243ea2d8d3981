#include "native/definition_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rlx::native {
namespace {

Network WithNames(std::string_view file, size_t inputs, size_t outputs) {
  Network network;
  network.sizes = {inputs, 1, outputs};
  MemorySource source(file);
  ReadDefinitionNames(source, network);
  return network;
}

using Names = std::vector<std::string>;

TEST(DefinitionNamesTest, TheTwoLinesBeforeTheFirstMinimumLine) {
  const Network network = WithNames(
      "a comment\r\nnot these\r\nabc     longname\r\n   yield\r\nthe minimum line\r\nminimum again\r\n", 2, 1);
  EXPECT_EQ(network.inputNames, (Names{"abc", "longname"}));
  EXPECT_EQ(network.outputNames, (Names{"   yield"}));
}

TEST(DefinitionNamesTest, FieldsPastTheLineAreEmptyAndBytesShowAsTheirGlyphs) {
  const Network network = WithNames("MINIMUM is not it\r\ncaf\x82 s\r\n\x9B cost   x\r\nminimum", 3, 2);
  EXPECT_EQ(network.inputNames, (Names{"café s", "", ""}));
  EXPECT_EQ(network.outputNames, (Names{"¢ cost", " x"}));  // leading blanks stay
}

TEST(DefinitionNamesTest, LinesOfAnyLengthAndLfLineEnds) {
  std::string inputs;
  for (int i = 0; i < 5000; ++i) inputs += "input   ";
  const Network network = WithNames(inputs + "\nout\nminimum\n", 5000, 1);
  EXPECT_EQ(network.inputNames.size(), 5000u);
  EXPECT_EQ(network.inputNames.back(), "input");
  EXPECT_EQ(network.outputNames, (Names{"out"}));
}

TEST(DefinitionNamesTest, MissingNameLinesGiveEmptyNames) {
  EXPECT_EQ(WithNames("minimum\r\n", 1, 1).inputNames, (Names{""}));
  const Network network = WithNames("outputs\r\nminimum\r\n", 1, 1);
  EXPECT_EQ(network.inputNames, (Names{""}));
  EXPECT_EQ(network.outputNames, (Names{"outputs"}));
}

TEST(DefinitionNamesTest, NoMinimumLineBeforeTheEnd) {
  try {
    WithNames("abc\r\ndef\r\n\x1Aminimum\r\n", 1, 1);
    FAIL() << "read";
  } catch (const ReadFailure& failure) {
    EXPECT_STREQ(failure.what(), "line 3, column 1: expected a line containing \"minimum\", found the end of the file");
  }
}

}  // namespace
}  // namespace rlx::native
