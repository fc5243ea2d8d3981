#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <ostream>
#include <string>

#include "journey.h"
#include "pty_session.h"

namespace rlx::e2e {
namespace {

// The highlight bar of the file list (light grey on blue) stands on this row at column 10.
bool BarOnRow(const PtySession& session, int row) {
  const ScreenCell cell = session.Cell(row, 10);
  return cell.background == 4;
}

void WriteTwoNetworks(TempDirectory& directory) {
  directory.Write("a.mtx", kSampleNetwork);
  directory.Write("b.mtx", kSampleNetwork);
}

void ReachListOfTwo(PtySession& session) {
  ReachFileSelection(session);
  ASSERT_TRUE(session.WaitFor([&] { return BarOnRow(session, 10); })) << session.Screen();
}

// Stopped by the terminal's suspend key: the terminal is the shell's while the run is stopped,
// and the program's again, picture and all, when it continues.
TEST(StopAndContinue, TerminalStopGivesTheTerminalBackUntilContinued) {
  TempDirectory directory;
  WriteTwoNetworks(directory);
  PtySession session(directory.path());
  ReachListOfTwo(session);

  session.Signal(SIGTSTP);
  ASSERT_TRUE(session.WaitFor([&] { return !session.AlternateScreen() && ModesRestored(session); }))
      << session.Screen();
  EXPECT_TRUE(session.CursorVisible());
  ASSERT_TRUE(session.WaitFor([&] { return session.Stopped(); }));

  session.Signal(SIGCONT);
  ASSERT_TRUE(session.WaitFor([&] { return session.AlternateScreen(); }));
  ASSERT_TRUE(FileSelectionShown(session)) << session.Screen();
  EXPECT_FALSE(ModesRestored(session));  // raw again
  session.Type(keys::kDown);
  EXPECT_TRUE(session.WaitFor([&] { return BarOnRow(session, 11); })) << session.Screen();
}

// SIGSTOP cannot be caught; the shell may reset the terminal's modes while the run is stopped.
// At SIGCONT the program takes the terminal again and repaints.
TEST(StopAndContinue, UncatchableStopThenContinueRepaintsInRawMode) {
  TempDirectory directory;
  WriteTwoNetworks(directory);
  PtySession session(directory.path());
  ReachListOfTwo(session);

  session.Signal(SIGSTOP);
  ASSERT_TRUE(session.WaitFor([&] { return session.Stopped(); }));
  session.SetModes(session.ModesAtStart());  // as an interactive shell does at the prompt
  session.ShellWrites("\x1b[H\x1b[2J$ ");      // and its own output over the picture
  session.Signal(SIGCONT);
  ASSERT_TRUE(session.WaitFor([&] { return !ModesRestored(session); }));
  ASSERT_TRUE(FileSelectionShown(session)) << session.Screen();
  session.Type(keys::kDown);
  EXPECT_TRUE(session.WaitFor([&] { return BarOnRow(session, 11); })) << session.Screen();
  EXPECT_EQ(session.Modes().c_lflag & ECHO, 0u);
}

class EndedDuringPrintTest : public ::testing::TestWithParam<SignalCase> {};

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

const SignalCase kEndSignals[] = {
    {"Term", SIGTERM}, {"Hangup", SIGHUP}, {"Interrupt", SIGINT}, {"Quit", SIGQUIT},
};
// A continue that arrives while the terminal is still being given back (a slow terminal, or
// kill -TSTP then kill -CONT from a script) is not lost: the run goes on, the terminal taken again.
TEST(StopAndContinue, ContinueDuringTheGiveBackIsNotLost) {
  TempDirectory directory;
  WriteTwoNetworks(directory);
  PtySession session(directory.path());
  ReachListOfTwo(session);

  session.HoldOutput(true);
  session.Signal(SIGTSTP);
  session.Settle(100ms);  // the give-back waits on the held terminal
  session.Signal(SIGCONT);
  session.Settle(100ms);
  session.HoldOutput(false);

  ASSERT_TRUE(session.WaitFor([&] { return session.AlternateScreen() && !ModesRestored(session); }))
      << session.Screen();
  EXPECT_FALSE(session.Stopped());
  ASSERT_TRUE(FileSelectionShown(session)) << session.Screen();
  session.Type(keys::kDown);
  EXPECT_TRUE(session.WaitFor([&] { return BarOnRow(session, 11); })) << session.Screen();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedDuringPrintTest, ::testing::ValuesIn(kEndSignals),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

class OtherSignalTest : public ::testing::TestWithParam<SignalCase> {};

// Signals that end a process by default end the run as the termination signals do.
TEST_P(OtherSignalTest, EndsTheRunWithTheTerminalGivenBack) {
  TempDirectory directory;
  directory.Write("sample.mtx", kSampleNetwork);
  PtySession session(directory.path());
  ReachFileSelection(session);
  session.Signal(GetParam().signal);
  EXPECT_EQ(session.WaitForExit(), 128 + GetParam().signal);
  EXPECT_TRUE(ModesRestored(session));
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_FALSE(session.AlternateScreen());
}

const SignalCase kOtherSignals[] = {
    {"User1", SIGUSR1}, {"User2", SIGUSR2}, {"Alarm", SIGALRM}, {"Pipe", SIGPIPE},
    // Faults: the terminal is given back, then the process ends by the signal itself.
    {"Segv", SIGSEGV}, {"Abort", SIGABRT},
};
INSTANTIATE_TEST_SUITE_P(Signals, OtherSignalTest, ::testing::ValuesIn(kOtherSignals),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace rlx::e2e
