/*
 * Checks that the program refuses to run where it cannot drive a terminal. The parameterised test
 * starts it in a pseudo-terminal with a TERM value from a table and puts standard error on a pipe,
 * so that the message and the bytes sent to the terminal can be told apart. The last test starts
 * it with no controlling terminal.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <optional>
#include <string>

#include "pty_session.h"

namespace rlx::e2e {
namespace {

struct TermCase {
  const char* name;
  // nullopt takes TERM out of the environment, while "" leaves it set but empty.
  std::optional<std::string> term;
};
void PrintTo(const TermCase& c, std::ostream* os) { *os << c.name; }

class UnusableTerminalTest : public ::testing::TestWithParam<TermCase> {};

// Without a terminal that can place the cursor the program says so on standard error and ends
// with a non-zero status, before it writes anything to the terminal.
TEST_P(UnusableTerminalTest, SaysWhyOnStandardErrorAndFails) {
  TempDirectory directory;
  PtySession::Options options;
  options.environment["TERM"] = GetParam().term;
  options.stderrToPipe = true;
  PtySession session(directory.path(), options);
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  const std::string message = session.StandardError();
  EXPECT_NE(message.find("TERM"), std::string::npos) << message;
  EXPECT_EQ(message.back(), '\n');
  EXPECT_EQ(session.Output(), "");
  // Line mode is still on, so a shell gets the terminal back usable.
  EXPECT_TRUE(session.Modes().c_lflag & ICANON);
}

const TermCase kTerms[] = {
    {"Unset", std::nullopt},
    {"Empty", ""},
    {"Dumb", "dumb"},
    {"Unknown", "no-such-terminal-anywhere"},
};

// The names become the ends of the test names, as in ".../Dumb".
INSTANTIATE_TEST_SUITE_P(Terms, UnusableTerminalTest, ::testing::ValuesIn(kTerms),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(NoTerminal, RedirectedWithoutControllingTerminalSaysSoAndFails) {
  TempDirectory directory;
  const DetachedRun run = RunWithoutTerminal(directory.path());
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.standardError.find("no terminal"), std::string::npos) << run.standardError;
}

}  // namespace
}  // namespace rlx::e2e
