#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "journey.h"
#include "pty_session.h"

namespace rlx::e2e {
namespace {

// How a signal whose default ends a process ends the run.
enum class Ending {
  kAsked,  // a user's request to end it (kill, a closed window's hang-up, the keys' signals)
  kOther,  // any other: the run ends as when asked
  kFault,  // the terminal given back, then the process ended by the signal at once: no last picture
};

struct EndingSignal {
  const char* name;
  int signal;
  Ending ending;
};
void PrintTo(const EndingSignal& c, std::ostream* os) { *os << c.name; }

const EndingSignal kEndingSignals[] = {
    {"Term", SIGTERM, Ending::kAsked},   {"Hangup", SIGHUP, Ending::kAsked}, {"Interrupt", SIGINT, Ending::kAsked},
    {"Quit", SIGQUIT, Ending::kAsked},   {"User1", SIGUSR1, Ending::kOther}, {"User2", SIGUSR2, Ending::kOther},
    {"Alarm", SIGALRM, Ending::kOther},  {"Pipe", SIGPIPE, Ending::kOther},  {"Segv", SIGSEGV, Ending::kFault},
    {"Abort", SIGABRT, Ending::kFault},
};

std::vector<EndingSignal> Asked() {
  std::vector<EndingSignal> asked;
  for (const EndingSignal& c : kEndingSignals) {
    if (c.ending == Ending::kAsked) asked.push_back(c);
  }
  return asked;
}

std::string CaseName(const ::testing::TestParamInfo<EndingSignal>& caseInfo) { return caseInfo.param.name; }

class SignalTest : public ::testing::TestWithParam<EndingSignal> {};

// A signal while the program waits for a key ends it with 128 + the signal's number, the
// terminal given back in its modes and, unless the signal is a fault, the picture kept on the
// normal screen.
TEST_P(SignalTest, EndsTheWaitAndRestoresTheTerminal) {
  TempDirectory directory;
  PtySession session(directory.path());
  ASSERT_TRUE(TitleShown(session)) << session.Screen();
  session.Signal(GetParam().signal);

  EXPECT_EQ(session.WaitForExit(), 128 + GetParam().signal);
  EXPECT_TRUE(ModesRestored(session));
  EXPECT_TRUE(session.ProcessGroupGone());
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
  if (GetParam().ending == Ending::kFault) return;
  EXPECT_EQ(session.Text(14, 21, 10), "NETHERLOOM") << session.Screen();
  EXPECT_EQ(session.Text(23, 78, 1), "\u255D");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, ::testing::ValuesIn(kEndingSignals), CaseName);

class EndedDuringPrintTest : public ::testing::TestWithParam<EndingSignal> {};

// A print command that takes its time does not hold the end back: the command is ended too.
TEST_P(EndedDuringPrintTest, EndsWithinASecondAndEndsTheCommand) {
  TempDirectory directory;
  directory.Write("sample.mtx", kSampleNetwork);
  PtySession::Options options;
  options.environment["RLX_PRINTER_COMMAND"] = "sleep 40";
  PtySession session(directory.path(), options);
  ChooseFirstWeightFile(session);
  ChooseDestination(session, 2);
  session.Settle(300ms);  // the report is written; the command now has it
  ASSERT_TRUE(session.Running());
  const auto sent = std::chrono::steady_clock::now();
  session.Signal(GetParam().signal);
  EXPECT_EQ(session.WaitForExit(), 128 + GetParam().signal);
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s);
  EXPECT_TRUE(session.ProcessGroupGone());
  EXPECT_TRUE(ModesRestored(session));
  // The picture left is the screen as it was when the signal came: no printer failure that did
  // not happen.
  EXPECT_EQ(session.Screen().find("Device I/O error"), std::string::npos) << session.Screen();
  EXPECT_EQ(session.Screen().find("Hit any key"), std::string::npos) << session.Screen();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedDuringPrintTest, ::testing::ValuesIn(Asked()), CaseName);

TEST(Signals, ClosingTheTerminalEndsTheRun) {
  TempDirectory directory;
  PtySession session(directory.path());
  ASSERT_TRUE(TitleShown(session)) << session.Screen();
  session.HangUp();
  EXPECT_EQ(session.WaitForExit(), 128 + SIGHUP);
  EXPECT_TRUE(session.ProcessGroupGone());
}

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
