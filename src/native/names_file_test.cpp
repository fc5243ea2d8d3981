#include "native/names_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_test_support/memory_file_system.h"

namespace rlx::native {
namespace {

using Names = std::vector<std::string>;

struct ParseCase {
  const char* what;
  std::string contents;
  Names inputNames, outputNames;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.what; }

class ParseNamesFileTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNamesFileTest, TakesTheFirstTwoRecords) {
  const NamesFile names = ParseNamesFile(GetParam().contents);
  EXPECT_EQ(names.inputNames, GetParam().inputNames);
  EXPECT_EQ(names.outputNames, GetParam().outputNames);
  EXPECT_TRUE(names.hasOutputRecord);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ParseNamesFileTest,
    ::testing::Values(
        ParseCase{"LfLineEnds",
                  "sepal length,sepal width\nsetosa,virginica\n",
                  {"sepal length", "sepal width"},
                  {"setosa", "virginica"}},
        ParseCase{"CrLfLineEnds", "a,b\r\nc\r\n", {"a", "b"}, {"c"}},
        ParseCase{"LastRecordWithoutLineEnd", "a,b\nc", {"a", "b"}, {"c"}},
        ParseCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFTemp\xC3\xA9rature,b\nc\n", {"Temp\xC3\xA9rature", "b"}, {"c"}},
        ParseCase{"QuotedCommaAndQuote",
                  "\"radius, mean\",\"the \"\"worst\"\" one\"\nc\n",
                  {"radius, mean", "the \"worst\" one"},
                  {"c"}},
        ParseCase{"PrintableCharactersKept", "\"\xC2\xA0nbsp\",\xE2\x80\xA8,~\\\n\xEF\xBF\xBD\n",
                  {"\xC2\xA0nbsp", "\xE2\x80\xA8", "~\\"}, {"\xEF\xBF\xBD"}},
        ParseCase{"QuotesInsideAnUnquotedFieldKept", "5\" bore,x\"y\"\nc\n", {"5\" bore", "x\"y\""}, {"c"}},
        ParseCase{"TextAfterAClosingQuoteKept", "\"ab\"cd,e\nf\n", {"abcd", "e"}, {"f"}},
        ParseCase{"DuplicatesKept", "x,x,x\ny,y\n", {"x", "x", "x"}, {"y", "y"}},
        ParseCase{"EmptyNamesKept", ",,\n\n", {"", "", ""}, {""}},
        ParseCase{"TrailingBlanksTrimmedLeadingKept", " a  ,\"b \"\nc \n", {" a", "b"}, {"c"}},
        ParseCase{"FurtherRecordsNotRead", "a\nb\n\"never closed\n\xFF", {"a"}, {"b"}}));

TEST(ParseNamesFileTest, OneRecordHasNoOutputRecord) {
  const std::vector<std::pair<std::string, Names>> cases = {
      {"a,b\n", {"a", "b"}}, {"a,b", {"a", "b"}}, {"\"a,b\"\r\n", {"a,b"}}, {"", {}}, {"\xEF\xBB\xBF", {}}};
  for (const auto& [contents, inputNames] : cases) {
    const NamesFile names = ParseNamesFile(contents);
    EXPECT_FALSE(names.hasOutputRecord) << contents;
    EXPECT_EQ(names.inputNames, inputNames) << contents;
  }
}

void ExpectRefused(const std::vector<std::pair<std::string, std::string>>& cases) {
  for (const auto& [contents, message] : cases) {
    try {
      ParseNamesFile(contents);
      ADD_FAILURE() << "accepted " << contents;
    } catch (const ReadFailure& failure) {
      EXPECT_EQ(failure.what(), message);
    }
  }
}

TEST(ParseNamesFileTest, RefusesWhatIsNotUtf8OrNeverClosed) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a,b\nTemp\xE9rature\n", "not UTF-8 text: line 2, byte 5"},
      {"\xC0\xAF\nb\n", "not UTF-8 text: line 1, byte 1"},            // an overlong slash
      {"a\n\xED\xA0\x80\n", "not UTF-8 text: line 2, byte 1"},        // a surrogate
      {"ab\xF4\x90\x80\x80\nc\n", "not UTF-8 text: line 1, byte 3"},  // beyond U+10FFFF
      {"a,\"b\nc,d\n", "the quoted name that opens on line 1 is never closed"},
  };
  ExpectRefused(cases);
}

// Every control character in any place of a name; a line's own end is none of its names'.
TEST(ParseNamesFileTest, RefusesANameWithAControlCharacter) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\x1b[2Jb,c\nd\n", "a name holds the control character \\x1b: line 1, byte 2"},
      {"a,b\nc\x07\n", "a name holds the control character \\x07: line 2, byte 2"},
      {std::string("a\0b\nc\n", 6), "a name holds the control character \\x00: line 1, byte 2"},
      {"a,\x7f\nc\n", "a name holds the control character \\x7f: line 1, byte 3"},
      {"a\n\xC2\x9B" "31m\n", "a name holds the control character \\xc2\\x9b: line 2, byte 1"},  // U+009B
      {"\xC2\x80,b\nc\n", "a name holds the control character \\xc2\\x80: line 1, byte 1"},
      {"tab\there\nc\n", "a name holds the control character \\x09: line 1, byte 4"},
      {"a\rb\nc\n", "a name holds the control character \\x0d: line 1, byte 2"},  // a lone CR
      {"\"two\r\nlines\"\nc\n", "a name holds the control character \\x0d: line 1, byte 5"},
      {"a,\"lf\nonly\"\nc\n", "a name holds the control character \\x0a: line 1, byte 6"},
      {"\xEF\xBB\xBF\x1b\nc\n", "a name holds the control character \\x1b: line 1, byte 1"},  // after the mark
      {"a\xFF\x1b\nc\n", "not UTF-8 text: line 1, byte 2"},  // whichever comes first
      {"a\x1b\xFF\nc\n", "a name holds the control character \\x1b: line 1, byte 2"},
  };
  ExpectRefused(cases);
}

Network NetworkOf(size_t inputs, size_t hidden, size_t outputs) {
  Network network;
  network.sizes = {inputs, hidden, outputs};
  return network;
}

TEST(ApplyNamesTest, GivesTheNetworkItsNames) {
  Network network = NetworkOf(2, 3, 1);
  ApplyNames(ParseNamesFile("a,b\nc\n"), network);
  EXPECT_EQ(network.inputNames, (Names{"a", "b"}));
  EXPECT_EQ(network.outputNames, Names{"c"});
}

TEST(ApplyNamesTest, CountsThatDoNotFitAreNamed) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\nc\n", "1 input name and 1 output name for a network of 2 inputs and 1 output"},
      {"a,b,x\nc\n", "3 input names and 1 output name for a network of 2 inputs and 1 output"},
      {"a,b\nc,d\n", "2 input names and 2 output names for a network of 2 inputs and 1 output"},
      {"a,b\n", "2 input names and no second line of output names for a network of 2 inputs and 1 output"},
      {"", "0 input names and no second line of output names for a network of 2 inputs and 1 output"},
  };
  for (const auto& [contents, message] : cases) {
    Network network = NetworkOf(2, 3, 1);
    try {
      ApplyNames(ParseNamesFile(contents), network);
      ADD_FAILURE() << "accepted " << contents;
    } catch (const ReadFailure& failure) {
      EXPECT_EQ(failure.what(), message);
    }
    EXPECT_TRUE(network.inputNames.empty());
  }
}

TEST(FindNamesFileTest, TheNetworksBaseWithNamesInAnyCase) {
  fakes::MemoryFileSystem files;
  for (const char* name : {"iris.onnx", "Iris.NAMES", "iris.Names", "other.names", "net.v2.npz", "net.v2.names",
                           "plain", "plain.names", "x.names.bak"}) {
    files.AddFile(name, "");
  }
  files.AddDirectory("dir.names");
  EXPECT_EQ(FindNamesFile(files, "iris.onnx"), "Iris.NAMES");  // the first in byte order
  EXPECT_EQ(FindNamesFile(files, "IRIS.mtx"), "Iris.NAMES");
  files.AddFile("iris.names", "");
  EXPECT_EQ(FindNamesFile(files, "iris.onnx"), "iris.names");  // that very name first
  EXPECT_EQ(FindNamesFile(files, "net.v2.npz"), "net.v2.names");
  EXPECT_EQ(FindNamesFile(files, "plain"), "plain.names");
  EXPECT_EQ(FindNamesFile(files, "net.npz"), std::nullopt);  // another base
  EXPECT_EQ(FindNamesFile(files, "x.onnx"), std::nullopt);
  EXPECT_EQ(FindNamesFile(files, "dir.onnx"), std::nullopt);  // a directory is no file
  files.AddFile(".names", "");
  EXPECT_EQ(FindNamesFile(files, ".onnx"), std::nullopt);  // no base at all
}

TEST(FindNamesFileTest, ADirectoryThatCannotBeListedHasNone) {
  fakes::MemoryFileSystem files;
  files.AddFile("a.names", "x\ny\n");
  files.FailNext(fakes::MemoryFileSystem::Operation::List, host::FileError::Failed);
  EXPECT_EQ(FindNamesFile(files, "a.onnx"), std::nullopt);
}

TEST(TakeNamesFileBesideTest, ReadsFindsAndNamesTheFileInItsMessages) {
  fakes::MemoryFileSystem files;
  Network network = NetworkOf(2, 3, 1);
  EXPECT_FALSE(TakeNamesFileBeside(files, "net.onnx", network));

  files.AddFile("NET.names", "a,b\r\nc\r\n");
  ASSERT_TRUE(TakeNamesFileBeside(files, "net.onnx", network));
  EXPECT_EQ(network.inputNames, (Names{"a", "b"}));

  files.Remove("NET.names");
  files.AddFile("net.names", "a\r\nc\r\n");
  EXPECT_THAT([&] { TakeNamesFileBeside(files, "net.onnx", network); },
              ::testing::ThrowsMessage<ReadFailure>(
                  "names file net.names: 1 input name and 1 output name for a network of 2 inputs and 1 output"));

  files.FailNext(fakes::MemoryFileSystem::Operation::OpenRead, host::FileError::NotPermitted);
  EXPECT_THAT([&] { TakeNamesFileBeside(files, "net.onnx", network); },
              ::testing::ThrowsMessage<ReadFailure>("names file net.names: permission denied"));
  files.FailNext(fakes::MemoryFileSystem::Operation::Read, host::FileError::ReadFailed);
  EXPECT_THAT([&] { TakeNamesFileBeside(files, "net.onnx", network); },
              ::testing::ThrowsMessage<ReadFailure>("names file net.names: the device failed while reading"));
}

}  // namespace
}  // namespace rlx::native
