#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>

#include "journey.h"
#include "pty_session.h"

namespace rlx::e2e {
namespace {

class SignalTest : public ::testing::TestWithParam<SignalCase> {};

// A signal while the program waits for a key ends it with 128 + the signal's number, the
// terminal given back in its modes and the picture kept on the normal screen.
TEST_P(SignalTest, EndsTheWaitAndRestoresTheTerminal) {
  TempDirectory directory;
  PtySession session(directory.path());
  ASSERT_TRUE(TitleShown(session)) << session.Screen();
  session.Signal(GetParam().signal);

  EXPECT_EQ(session.WaitForExit(), 128 + GetParam().signal);
  EXPECT_TRUE(ModesRestored(session));
  EXPECT_TRUE(session.ProcessGroupGone());
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_EQ(session.Text(14, 21, 10), "NETHERLOOM") << session.Screen();
  EXPECT_EQ(session.Text(23, 78, 1), "\u255D");
  EXPECT_TRUE(session.CursorVisible());
}

const SignalCase kSignals[] = {
    {"Term", SIGTERM}, {"Hangup", SIGHUP}, {"Interrupt", SIGINT}, {"Quit", SIGQUIT},
};

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, ::testing::ValuesIn(kSignals),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(Signals, ClosingTheTerminalEndsTheRun) {
  TempDirectory directory;
  PtySession session(directory.path());
  ASSERT_TRUE(TitleShown(session)) << session.Screen();
  session.HangUp();
  EXPECT_EQ(session.WaitForExit(), 128 + SIGHUP);
  EXPECT_TRUE(session.ProcessGroupGone());
}

// Ended from outside while the report waits for its key: the report file was never closed, so it
// does not replace the one already there.
// Once the save notice shows, the new report is in its place: ending the run there, even by a
// signal that cannot be caught, keeps it, and leaves nothing else beside it.
TEST(Signals, ReportIsSavedWhileItsNoticeShows) {
  for (const int signal : {SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(signal);
    TempDirectory directory;
    directory.Write("sample.mtx", kSampleNetwork);
    directory.Write("sample.RLX", "the previous report\r\n");
    PtySession session(directory.path());
    ChooseFirstWeightFile(session);
    ChooseDestination(session, 3);
    ASSERT_TRUE(session.WaitForTextAnywhere("Saving File: sample.RLX")) << session.Screen();
    session.Signal(signal);
    session.WaitForExit();
    const auto report = directory.Read("sample.RLX");
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->substr(0, 45), "   NETHERLOOM VARIABLE EVALUATOR\r\n   sample: ") << *report;
    EXPECT_EQ(Entries(directory.path()), (std::set<std::string>{"sample.RLX", "sample.mtx"}));
  }
}

}  // namespace
}  // namespace rlx::e2e
