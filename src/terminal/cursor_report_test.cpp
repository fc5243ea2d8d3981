/*
 * Checks CursorReportOf against whole, cut short, overlong and unrelated sequences, with the
 * position expected from each, or nothing where the text is no report.
 */
#include "terminal/cursor_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace rlx::terminal {
namespace {

struct ReportCase {
  const char* name;
  std::string sequence;
  std::optional<CursorPosition> position;
};
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class CursorReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(CursorReportTest, ReadsTheReportedPosition) {
  const auto position = CursorReportOf(GetParam().sequence);
  // Asserts rather than expects: once both sides agree on having a value, the expected position
  // can be dereferenced below.
  ASSERT_EQ(position.has_value(), GetParam().position.has_value());
  if (position) {
    EXPECT_EQ(position->row, GetParam().position->row);
    EXPECT_EQ(position->column, GetParam().position->column);
  }
}

// Reports count from 1 and positions from 0, so row 10, column 3 becomes 9, 2. The seven-digit row
// fails because a number may have at most five digits.
const ReportCase kReports[] = {
    {"Report", "\x1b[10;3R", CursorPosition{9, 2}},
    {"TopLeftCorner", "\x1b[1;1R", CursorPosition{0, 0}},
    {"LargeTerminal", "\x1b[250;1000R", CursorPosition{249, 999}},
    {"NotYetWhole", "\x1b[10;", std::nullopt},
    {"MoreAfterIt", "\x1b[10;3Rx", std::nullopt},
    {"AKeyWithModifiersIsNoReport", "\x1b[1;5A", std::nullopt},
    {"OneNumberOnly", "\x1b[3R", std::nullopt},
    {"ZeroIsNoPosition", "\x1b[0;3R", std::nullopt},
    {"ImplausiblyLong", "\x1b[1234567;3R", std::nullopt},
    {"Nothing", "", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Replies, CursorReportTest, ::testing::ValuesIn(kReports),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace rlx::terminal
