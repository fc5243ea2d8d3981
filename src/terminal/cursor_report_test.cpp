#include "terminal/cursor_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace rlx::terminal {
namespace {

struct ReportCase {
  const char* name;
  std::string received;
  std::optional<CursorPosition> position;
  std::string left;  // what stays in `received`
};
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class CursorReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(CursorReportTest, TakesTheReportAndKeepsTheRest) {
  std::string received = GetParam().received;
  const auto position = TakeCursorReport(received);
  EXPECT_EQ(position.has_value(), GetParam().position.has_value());
  if (position && GetParam().position) {
    EXPECT_EQ(position->row, GetParam().position->row);
    EXPECT_EQ(position->column, GetParam().position->column);
  }
  EXPECT_EQ(received, GetParam().left);
}

const ReportCase kReports[] = {
    {"Alone", "\x1b[10;3R", CursorPosition{9, 2}, ""},
    {"TopLeftCorner", "\x1b[1;1R", CursorPosition{0, 0}, ""},
    {"KeysAroundIt", "a\x1bOB\x1b[25;80Rb", CursorPosition{24, 79}, "a\x1bOBb"},
    {"NotYetWhole", "\x1b[10;", std::nullopt, "\x1b[10;"},
    {"AKeyWithModifiersIsNoReport", "\x1b[1;5A", std::nullopt, "\x1b[1;5A"},
    {"ZeroIsNoPosition", "\x1b[0;3R", std::nullopt, "\x1b[0;3R"},
    {"ImplausiblyLong", "\x1b[1234567;3R", std::nullopt, "\x1b[1234567;3R"},
    {"Nothing", "", std::nullopt, ""},
};

INSTANTIATE_TEST_SUITE_P(Replies, CursorReportTest, ::testing::ValuesIn(kReports),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace rlx::terminal
