#include "native/weight_text_warning.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rlx::native {
namespace {

std::optional<std::string> WarningOf(std::string_view file) {
  MemorySource source(file);
  return WeightTextWarning(source);
}

struct WarningCase {
  const char* what;
  std::string file;
  std::optional<std::string> warning;
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.what; }

class WarningTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(WarningTest, SaysWhereTheReadingsPart) { EXPECT_EQ(WarningOf(GetParam().file), GetParam().warning); }

const std::string kHeader = "weights x 3 2 1 1 \r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, WarningTest,
    ::testing::Values(
        WarningCase{"columns and CR LF", kHeader + "    1.5   -2.5\r\n\r\n      3\r\n", std::nullopt},
        WarningCase{"free form read alike", kHeader + "    1.5   -2.5   \r\n\r\n      3 \r\n", std::nullopt},
        WarningCase{"a malformed file", kHeader + "    1.5    abc\r\n\r\n      3\r\n",
                    "line 2, column 12: expected a number, found \"abc\""},
        WarningCase{"nine-character columns", kHeader + "      120      340\r\n\r\n      3\r\n",
                    "line 2, column 1: the weights are not in seven-character columns; the program reads weight 1 of "
                    "this line as 1, not 120"},
        WarningCase{"a tab-separated line", kHeader + "1.5\t-2.5\r\n\r\n      3\r\n",
                    "line 2, column 8: the weights are not in seven-character columns; the program reads weight 2 of "
                    "this line as 5, not -2.5"},
        WarningCase{"where the program overflows", kHeader + "1 1e308\r\n\r\n      3\r\n",
                    "line 2, column 1: the weights are not in seven-character columns; the program reads weight 1 of "
                    "this line as a number beyond its range, not 1"},
        WarningCase{"LF line ends", "weights x 3 2 1 1 \n    1.5   -2.5\n\n      3\n",
                    "line 1 ends with a LF alone; the program takes only CR as a line end and reads such lines as one"},
        WarningCase{"a byte-order mark, and LF line ends", "\xEF\xBB\xBFweights x 3 2 1 1 \n    1.5   -2.5\n\n      3\n",
                    "line 1, column 1: the file begins with a byte-order mark, which the program reads as preamble text"}));

TEST(WarningFileTest, AFileThatCannotBeOpened) {
  EXPECT_EQ(WeightTextWarningFile("/nonexistent/NET.mtx"), "No such file or directory");
}

}  // namespace
}  // namespace rlx::native
