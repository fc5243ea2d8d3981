#include "dataset/data_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace rlx::dataset {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

Wanted Inputs(size_t inputs, std::vector<std::string> names = {}, std::vector<std::string> targets = {}) {
  return Wanted{std::move(names), inputs, std::move(targets)};
}

struct GoodCase {
  const char* what;
  std::string text;
  Wanted wanted;
  std::vector<double> values;
  std::vector<size_t> inputColumns;
  std::vector<std::string> warnings;
};

class GoodCsv : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodCsv, ReadsTheUsedColumns) {
  const GoodCase& c = GetParam();
  const Data data = ReadCsvText(c.text, c.wanted);
  EXPECT_EQ(data.inputs, c.wanted.inputs);
  EXPECT_EQ(data.rows, c.values.size() / c.wanted.inputs);
  EXPECT_THAT(data.values, ElementsAreArray(c.values));
  EXPECT_THAT(data.inputColumns, ElementsAreArray(c.inputColumns));
  EXPECT_THAT(data.warnings, ElementsAreArray(c.warnings));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GoodCsv,
    ::testing::Values(
        GoodCase{"plain", "a,b\n1,2\n3,4\n", Inputs(2), {1, 2, 3, 4}, {0, 1}, {}},
        GoodCase{"no last line end", "a,b\n1,2\n3,4", Inputs(2), {1, 2, 3, 4}, {0, 1}, {}},
        GoodCase{"crlf", "a,b\r\n1,2\r\n3,4\r\n", Inputs(2), {1, 2, 3, 4}, {0, 1}, {}},
        GoodCase{"byte-order mark",
                 "\xEF\xBB\xBF"
                 "a,b\n1,2\n",
                 Inputs(2, {"a", "b"}),
                 {1, 2},
                 {0, 1},
                 {}},
        GoodCase{"general format",
                 "a,b,c\n-1.5e3,.25,7E-2\n1,1e-310,-0\n",
                 Inputs(2),
                 {-1500, 0.25, 1, 1e-310},
                 {0, 1},
                 {"1 column is not used, besides the network's 2 inputs: \"c\""}},
        GoodCase{"quoted numbers and headers", "\"a\",\"b,c\"\n\"1\",\"2.5\"\r\n", Inputs(2), {1, 2.5}, {0, 1}, {}},
        GoodCase{"quoted header with quote and newline",
                 "\"say \"\"x\"\"\",\"two\nlines\"\n1,2\n",
                 Inputs(2, {"say \"x\"", "two\nlines"}),
                 {1, 2},
                 {0, 1},
                 {}},
        GoodCase{"by name, any order",
                 "id,b,a\nx,2,1\ny,4,3\n",
                 Inputs(2, {"a", "b"}),
                 {1, 2, 3, 4},
                 {2, 1},
                 {"1 column is not used, besides the network's 2 inputs: \"id\""}},
        GoodCase{"names exactly: case and blanks count",
                 "A,b ,c\n1,2,3\n",
                 Inputs(2, {"a", "b"}),
                 {1, 2},
                 {0, 1},
                 {"1 column is not used, besides the network's 2 inputs: \"c\""}},
        GoodCase{"names in part",
                 "a,x,y\n1,2,3\n",
                 Inputs(2, {"a", "b"}),
                 {1, 2},
                 {0, 1},
                 {"the header holds 1 of the network's 2 input names; the inputs are taken from the first columns "
                  "that are not targets instead",
                  "1 column is not used, besides the network's 2 inputs: \"y\""}},
        GoodCase{"targets are skipped",
                 "t,a,s,b\n0,1,setosa,2\n1,3,virginica,4\n",
                 Inputs(2, {}, {"t", "s"}),
                 {1, 2, 3, 4},
                 {1, 3},
                 {}},
        GoodCase{"unused columns hold anything",
                 "a,species,b\n1,,2\n3,\"NA, really\",4\n",
                 Inputs(2, {"a", "b"}),
                 {1, 2, 3, 4},
                 {0, 2},
                 {"1 column is not used, besides the network's 2 inputs: \"species\""}},
        GoodCase{"quoted field across lines in an unused column",
                 "a,note\n1,\"two\r\nlines\"\n2,x\n",
                 Inputs(1),
                 {1, 2},
                 {0},
                 {"1 column is not used, besides the network's 1 input: \"note\""}}),
    [](const ::testing::TestParamInfo<GoodCase>& test) {
      std::string name = test.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

struct BadCase {
  std::string text;
  Wanted wanted;
  std::string message;
};

class BadCsv : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCsv, FailsWithItsMessage) {
  const BadCase& c = GetParam();
  try {
    ReadCsvText(c.text, c.wanted);
    FAIL() << "read: " << c.text;
  } catch (const DataFailure& failure) {
    EXPECT_EQ(failure.what(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadCsv,
    ::testing::Values(
        BadCase{"", Inputs(1), "the data is empty: it has no header line"},
        BadCase{"\xEF\xBB\xBF", Inputs(1), "the data is empty: it has no header line"},
        BadCase{"a,b\n", Inputs(1), "the data has a header but no records"},
        BadCase{"a,b,a,b,c\n1,2,3,4,5\n", Inputs(1), "the header names a column twice: \"a\", \"b\""},
        BadCase{"a,b\n1,\n", Inputs(2), "record 1 (line 2), column 2 \"b\": an empty field"},
        BadCase{"a,b\n1,2\n3,NA\n", Inputs(2), "record 2 (line 3), column 2 \"b\": \"NA\" is not a number"},
        BadCase{"a,b\n1,2\n3,4\nNaN,4\n", Inputs(2),
                "record 3 (line 4), column 1 \"a\": \"NaN\" is not a finite number"},
        BadCase{"a,b\n1,-inf\n", Inputs(2), "record 1 (line 2), column 2 \"b\": \"-inf\" is not a finite number"},
        BadCase{"a,b\n1,1e999\n", Inputs(2),
                "record 1 (line 2), column 2 \"b\": \"1e999\" is out of the range of a double"},
        BadCase{"a,b\n1, 2\n", Inputs(2), "record 1 (line 2), column 2 \"b\": \" 2\" is not a number"},
        BadCase{"a,b\n+1,2\n", Inputs(2), "record 1 (line 2), column 1 \"a\": \"+1\" is not a number"},
        BadCase{"a,b\n0x10,2\n", Inputs(2), "record 1 (line 2), column 1 \"a\": \"0x10\" is not a number"},
        BadCase{"a,b\n1,\"2\"\"\"\n", Inputs(2), "record 1 (line 2), column 2 \"b\": \"2\"\" is not a number"},
        BadCase{"a,b\n1,2\x1b[2J\n", Inputs(2), "record 1 (line 2), column 2 \"b\": \"2\\x1b[2J\" is not a number"},
        BadCase{"n,a\n\"x\ny\",1\n\"p\nq\",z\n", Inputs(1, {"a"}),
                "record 2 (line 5), column 2 \"a\": \"z\" is not a number"},
        BadCase{"a,b\n1,2\n\n3,4\n", Inputs(2), "record 2 (line 3) is an empty line"},
        BadCase{"a,b\n1,2,3\n", Inputs(2), "record 1 (line 2) has 3 fields, the header 2"},
        BadCase{"a,b\n1\n", Inputs(1), "record 1 (line 2) has 1 field, the header 2"},
        BadCase{"a,t\n1,2\n", Inputs(1, {}, {"t", "t"}), "the target \"t\" is named twice"},
        BadCase{"a,b\n1,\"2\n", Inputs(2), "record 1 (line 2), column 2 \"b\": a quoted field that does not close"},
        BadCase{"a,b\n1,\"2\"3\n", Inputs(2),
                "record 1 (line 2), column 2 \"b\": text after the closing quote of a quoted field"},
        BadCase{"a,b\n1,2\n", Inputs(3), "the data has 2 columns besides the targets, the network 3 inputs"},
        BadCase{"a,t\n1,2\n", Inputs(2, {}, {"t"}), "the data has 1 column besides the targets, the network 2 inputs"},
        BadCase{"a,b\n1,2\n", Inputs(1, {}, {"species"}), "the target \"species\" is not a column of the header"},
        BadCase{"a,t\n1,NA\n", Inputs(1, {}, {"t"}), "record 1 (line 2), column 2 \"t\": \"NA\" is not a number"},
        BadCase{"a,t\n1,\n", Inputs(1, {}, {"t"}), "record 1 (line 2), column 2 \"t\": an empty field"},
        BadCase{"a,t\n1,0\n2,setosa\n", Inputs(1, {}, {"t"}),
                "record 2 (line 3), column 2 \"t\": \"setosa\" is not a number"},
        BadCase{"a,t\n1,setosa\n2,\n", Inputs(1, {}, {"t"}), "record 2 (line 3), column 2 \"t\": an empty field"}));

TEST(CsvTargets, NumbersAsDoublesAndClassNamesAsText) {
  const Data data = ReadCsvText("x,species,y\n1,setosa,0.5\n2,\"vir,ginica\",-1\n", Inputs(1, {}, {"y", "species"}));
  ASSERT_EQ(data.targets.size(), 2u);
  EXPECT_EQ(data.targets[0].column, "y");
  EXPECT_TRUE(data.targets[0].numeric);
  EXPECT_THAT(data.targets[0].numbers, ElementsAre(0.5, -1));
  EXPECT_FALSE(data.targets[1].numeric);
  EXPECT_THAT(data.targets[1].labels, ElementsAre("setosa", "vir,ginica"));
  EXPECT_THAT(data.values, ElementsAre(1, 2));
  EXPECT_THAT(data.warnings, IsEmpty());
}

// Records cut by the reader's blocks anywhere, quoted fields across lines among them, read
// through a pipe exactly as from memory.
TEST(CsvFromDescriptor, BlocksCutRecordsAnywhere) {
  std::string text = "\xEF\xBB\xBFid,\"a\",b,label\r\n";
  for (int r = 0; r < 120'000; ++r) {
    text += std::to_string(r) + ",\"" + std::to_string(r * 0.125) + "\"," + std::to_string(-r) + "e-3,";
    text += r % 7 == 0 ? "\"multi\nline, \"\"quoted\"\"\"" : "plain";
    text += r % 2 ? "\r\n" : "\n";
  }
  const Wanted wanted = Inputs(2, {"a", "b"}, {"label"});
  const Data fromMemory = ReadCsvText(text, wanted);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread writer([&] {
    // Odd pieces, so that the reader's blocks and the writes never line up.
    for (size_t at = 0; at < text.size();) {
      const size_t piece = std::min<size_t>(text.size() - at, 4093);
      const ssize_t written = ::write(ends[1], text.data() + at, piece);
      if (written <= 0) break;
      at += static_cast<size_t>(written);
    }
    ::close(ends[1]);
  });
  const Data fromPipe = ReadDataFrom(ends[0], wanted, nullptr);
  writer.join();
  ::close(ends[0]);
  EXPECT_EQ(fromPipe.rows, 120'000u);
  EXPECT_EQ(fromPipe.values, fromMemory.values);
  EXPECT_EQ(fromPipe.targets[0].labels, fromMemory.targets[0].labels);
  EXPECT_EQ(fromPipe.targets[0].labels[7], "multi\nline, \"quoted\"");
  EXPECT_EQ(fromPipe.values[2 * 9 + 1], -9e-3);
  EXPECT_THAT(fromPipe.warnings,
              ElementsAre("1 column is not used, besides the network's 2 inputs and the targets: \"id\""));

  // From a file, whose size lets the reader make room for the rows at once.
  char name[] = "/tmp/rlx-data-test-XXXXXX";
  const int descriptor = ::mkstemp(name);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::write(descriptor, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(descriptor);
  const Data fromFile = ReadData(name, wanted, nullptr);
  ::unlink(name);
  EXPECT_EQ(fromFile.values, fromMemory.values);
  EXPECT_EQ(fromFile.targets[0].labels, fromMemory.targets[0].labels);
}

// Every cut of the text between blocks, and records longer than the buffer, give what the
// whole text gives: the same data, or the same failure.
TEST(CsvInBlocks, EveryCutReadsAsTheWhole) {
  const Wanted wanted = Inputs(2, {"a", "b"}, {"t"});
  const std::string good = "\xEF\xBB\xBF\"a\",b,t,n\r\n1.5,\"-2e1\",x,\"p\r\n\"\"q\"\"\"\n3,4,\"y,z\",\r\n5,6,w,\"\"";
  const Data whole = ReadCsvText(good, wanted);
  for (size_t block = 1; block <= good.size() + 1; ++block) {
    const Data cut = ReadCsvInBlocks(good, wanted, block);
    EXPECT_EQ(cut.values, whole.values) << block;
    EXPECT_EQ(cut.targets[0].labels, whole.targets[0].labels) << block;
  }
  EXPECT_THAT(whole.values, ElementsAre(1.5, -20, 3, 4, 5, 6));
  EXPECT_THAT(whole.targets[0].labels, ElementsAre("x", "y,z", "w"));
  for (const std::string bad : {"a,b,t\n1,2,x\r\n3,4\n", "a,b,t\n1,2,x\n3,\"4\r\n", "a,b,t\n1,2,x\n3,4e,y\n"}) {
    std::string message;
    try {
      ReadCsvText(bad, wanted);
    } catch (const DataFailure& failure) {
      message = failure.what();
    }
    ASSERT_FALSE(message.empty()) << bad;
    for (size_t block = 1; block <= bad.size() + 1; ++block) {
      try {
        ReadCsvInBlocks(bad, wanted, block);
        ADD_FAILURE() << block;
      } catch (const DataFailure& failure) {
        EXPECT_EQ(failure.what(), message) << block;
      }
    }
  }
}

TEST(CsvFromFile, StandardInputIsTheDash) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs("a\n4\n5\n", file);
  std::fflush(file);
  std::rewind(file);
  const int saved = ::dup(STDIN_FILENO);
  ::dup2(::fileno(file), STDIN_FILENO);
  const Data data = ReadData("-", Inputs(1), nullptr);
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  std::fclose(file);
  EXPECT_THAT(data.values, ElementsAre(4, 5));
}

TEST(CsvFromFile, AFileThatCannotBeOpenedSaysSo) {
  try {
    ReadData("/nonexistent/data.csv", Inputs(1), nullptr);
    FAIL();
  } catch (const DataFailure& failure) {
    EXPECT_STREQ(failure.what(), "cannot be opened: No such file or directory");
  }
}

// The archive goes whole to the module's reader: by path from a file, in memory from a pipe.
TEST(Archives, ToldByTheirStartAndHandedToTheReader) {
  std::string seenPath;
  std::string seenBytes;
  const ArchiveReader reader = [&](const std::string& path, std::span<const std::byte> bytes) {
    seenPath = path;
    seenBytes.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    native::DataArraysReading reading;
    reading.read = true;
    reading.arrays = {2, 3, {1, 2, 3, 4, 5, 6}, true, 1, {0, 1}};
    return reading;
  };
  const std::string archive = std::string("PK\x03\x04", 4) + std::string(3'000'000, 'z');
  char name[] = "/tmp/rlx-data-test-XXXXXX";
  const int descriptor = ::mkstemp(name);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::write(descriptor, archive.data(), archive.size()), static_cast<ssize_t>(archive.size()));
  ::close(descriptor);
  const Data fromFile = ReadData(name, Inputs(2), reader);
  EXPECT_EQ(seenPath, name);
  EXPECT_TRUE(seenBytes.empty());
  EXPECT_THAT(fromFile.values, ElementsAre(1, 2, 4, 5));
  EXPECT_THAT(fromFile.warnings, ElementsAre("array X has 3 columns, the network 2 inputs: the last 1 are not used"));
  ASSERT_EQ(fromFile.targets.size(), 1u);
  EXPECT_THAT(fromFile.targets[0].numbers, ElementsAre(0, 1));

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread writer([&] {
    for (size_t at = 0; at < archive.size();) {
      const ssize_t written = ::write(ends[1], archive.data() + at, archive.size() - at);
      if (written <= 0) break;
      at += static_cast<size_t>(written);
    }
    ::close(ends[1]);
  });
  ReadDataFrom(ends[0], Inputs(3), reader);
  writer.join();
  ::close(ends[0]);
  ::unlink(name);
  EXPECT_TRUE(seenPath.empty());
  EXPECT_EQ(seenBytes, archive);
}

// The failure of reading an archive's start from a pipe through `reader`.
std::string ArchiveFailure(const ArchiveReader& reader) {
  int ends[2];
  if (::pipe(ends) != 0 || ::write(ends[1], "PK\x03\x04", 4) != 4) return "no pipe";
  ::close(ends[1]);
  std::string message = "read";
  try {
    ReadDataFrom(ends[0], Inputs(1), reader);
  } catch (const DataFailure& failure) {
    message = failure.what();
  }
  ::close(ends[0]);
  return message;
}

TEST(Archives, TheReadersFailureIsTheData) {
  EXPECT_EQ(ArchiveFailure([](const std::string&, std::span<const std::byte>) {
              native::DataArraysReading reading;
              reading.failure = "array X, shape (3,), is not a matrix";
              return reading;
            }),
            "array X, shape (3,), is not a matrix");
}

TEST(Archives, WithoutAReaderAreRefused) {
  EXPECT_EQ(ArchiveFailure(nullptr), "an .npz archive, and no reader of archives was given");
}

TEST(Memory, AnAllocationThatFailsIsData) {
  EXPECT_EQ(ArchiveFailure([](const std::string&, std::span<const std::byte>) -> native::DataArraysReading {
              throw std::bad_alloc();
            }),
            "not enough memory for the data");
}

struct ArraysCase {
  native::DataArrays arrays;
  Wanted wanted;
  std::string message;
};

class BadArrays : public ::testing::TestWithParam<ArraysCase> {};

TEST_P(BadArrays, FailWithTheirMessage) {
  try {
    DataFromArrays(GetParam().arrays, GetParam().wanted);
    FAIL();
  } catch (const DataFailure& failure) {
    EXPECT_EQ(failure.what(), GetParam().message);
  }
}

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Table, BadArrays,
    ::testing::Values(
        ArraysCase{{0, 2, {}, false, 0, {}}, Inputs(2), "array X has no rows"},
        ArraysCase{{1, 1, {1}, false, 0, {}}, Inputs(2), "array X has 1 column, the network 2 inputs"},
        ArraysCase{{2, 2, {1, 2, 3, kNan}, false, 0, {}}, Inputs(2), "array X holds nan at [1, 1]"},
        ArraysCase{{1, 2, {1, 2}, true, 1, {-kInf}}, Inputs(2), "array y holds -inf at [0]"},
        ArraysCase{{1, 2, {1, 2}, true, 2, {0, kInf}}, Inputs(2), "array y holds inf at [0, 1]"},
        ArraysCase{{1, 2, {1, 2}, false, 0, {}}, Inputs(2, {}, {"y"}), "the archive holds no array y for the target"},
        ArraysCase{
            {1, 2, {1, 2}, true, 1, {0}}, Inputs(2, {}, {"t"}), "the target of an archive is its array y, not \"t\""}));

TEST(Arrays, AnUnusedColumnMayHoldAnything) {
  const Data data =
      DataFromArrays({2, 3, {1, 2, kNan, 4, 5, kInf}, true, 2, {0, 1, 1, 0}}, Inputs(2, {"p", "q"}, {"y"}));
  EXPECT_THAT(data.values, ElementsAre(1, 2, 4, 5));
  EXPECT_EQ(data.targetColumns, 2u);
  EXPECT_THAT(data.targets[0].numbers, ElementsAre(0, 1, 1, 0));
}

}  // namespace
}  // namespace rlx::dataset
