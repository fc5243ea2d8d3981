// Ended from outside on every screen that waits for a key: by a termination signal, by a hang-up
// signal, or by the terminal window closing. Whatever the screen, the terminal is given back, no
// process of the run is left, and the report file on disk is the one that was there before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <tuple>

#include "journey.h"
#include "pty_session.h"

namespace rlx::e2e {
namespace {

constexpr std::string_view kPreviousReport = "the previous report\r\n";

struct ScreenCase {
  const char* name;
  std::string network;                   // the contents of sample.mtx
  bool (*reach)(PtySession& session);    // from the start to the screen, waiting for it
  bool (*showing)(PtySession& session);  // the screen's picture is there
  bool reportSaved = false;              // the new report is in place while this screen shows
};

bool OutputControlShowing(PtySession& session) {
  return session.WaitForText(5, 25, "O U T P U T   C O N T R O L") &&
         session.WaitForText(14, 19, "< Arrow keys move cursor.  Enter Selects >");
}

bool ReachFileSelectionScreen(PtySession& session) {
  if (!TitleShown(session)) return false;
  session.Type(keys::kEnter);
  return FileSelectionShown(session);
}

bool ReachOutputControl(PtySession& session) {
  if (!ReachFileSelectionScreen(session)) return false;
  session.Type(keys::kEnter);
  return OutputControlShowing(session);
}

// The report of 25 inputs on the screen pauses after its 20th row, whose line end has scrolled
// the title line away.
bool ScreenReportPausing(PtySession& session) {
  return session.WaitForText(23, 1, "Input: 20") && session.WaitForText(1, 1, "   sample: ");
}

bool ReachScreenReportPause(PtySession& session) {
  if (!ReachOutputControl(session)) return false;
  session.Type(keys::kEnter);
  return ScreenReportPausing(session);
}

bool DiskReportWaiting(PtySession& session) { return session.WaitForText(5, 4, "Saving File: sample.RLX"); }

bool ReachDiskReportWait(PtySession& session) {
  if (!ReachOutputControl(session)) return false;
  session.Type(std::string(keys::kDown) + std::string(keys::kDown) + std::string(keys::kEnter));
  return DiskReportWaiting(session);
}

bool FailureReportWaiting(PtySession& session) {
  return FailureShown(session, "Illegal function call", "1200:0002");
}

bool ReachFailureReport(PtySession& session) {
  if (!ReachFileSelectionScreen(session)) return false;
  session.Type(keys::kEnter);
  return FailureReportWaiting(session);
}

const ScreenCase kScreens[] = {
    {"FileSelection", std::string(kSampleNetwork), ReachFileSelectionScreen, FileSelectionShown},
    {"OutputControl", std::string(kSampleNetwork), ReachOutputControl, OutputControlShowing},
    {"ScreenReportPause", NetworkOfInputs(25), ReachScreenReportPause, ScreenReportPausing},
    {"DiskReportWait", std::string(kSampleNetwork), ReachDiskReportWait, DiskReportWaiting, true},
    {"FailureReport", "no weights line here\r\n", ReachFailureReport, FailureReportWaiting},
};

struct EndCase {
  const char* name;
  int signal;  // 0: the terminal is closed
};

const EndCase kEnds[] = {{"Term", SIGTERM}, {"Hangup", SIGHUP}, {"TerminalClosed", 0}};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndedFromOutsideTest : public ::testing::TestWithParam<std::tuple<ScreenCase, EndCase>> {};

// Ended anywhere, the run leaves nothing half-written: the previous report stays, except once the
// save notice shows, when the new report is already in its place.
TEST_P(EndedFromOutsideTest, GivesTheTerminalBackAndLeavesNoReportHalfWritten) {
  const auto& [screen, end] = GetParam();
  TempDirectory directory;
  directory.Write("sample.mtx", screen.network);
  directory.Write("sample.RLX", kPreviousReport);
  PtySession session(directory.path());
  ASSERT_TRUE(screen.reach(session)) << session.Screen();

  if (end.signal != 0) {
    session.Signal(end.signal);
  } else {
    session.HangUp();
  }
  EXPECT_EQ(session.WaitForExit(), 128 + (end.signal != 0 ? end.signal : SIGHUP));
  EXPECT_TRUE(session.ProcessGroupGone());
  EXPECT_EQ(Entries(directory.path()), (std::set<std::string>{"sample.RLX", "sample.mtx"}))
      << "nothing half-written is left beside the report";
  if (screen.reportSaved) {
    EXPECT_EQ(directory.Read("sample.RLX")->substr(0, 45), "   NETHERLOOM VARIABLE EVALUATOR\r\n   sample: ");
  } else {
    EXPECT_EQ(directory.Read("sample.RLX"), kPreviousReport);
  }
  if (end.signal == 0) return;  // the terminal has gone, and its screen with it

  EXPECT_TRUE(ModesRestored(session));
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(screen.showing(session)) << "the last picture stays\n" << session.Screen();
}

INSTANTIATE_TEST_SUITE_P(ScreensAndEnds, EndedFromOutsideTest,
                         ::testing::Combine(::testing::ValuesIn(kScreens), ::testing::ValuesIn(kEnds)),
                         [](const auto& caseInfo) {
                           return std::string(std::get<0>(caseInfo.param).name) + "_" +
                                  std::get<1>(caseInfo.param).name;
                         });

// Whether the process has the file open.
bool Reading(pid_t process, const std::filesystem::path& file) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
    if (std::filesystem::read_symlink(entry.path(), error) == file) return true;
  }
  return false;
}

class EndedWhileReadingTest : public ::testing::TestWithParam<EndCase> {};

// Reading a weight file of a tebibyte of NUL bytes (a hole, which the line reader reads through
// without end) would take hours: the run does not wait for its next key to end when asked to.
TEST_P(EndedWhileReadingTest, EndsWithoutReadingTheFileToItsEnd) {
  const EndCase& end = GetParam();
  TempDirectory directory;
  const int fd = open((directory.path() / "huge.mtx").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  const bool made = ftruncate(fd, off_t{1} << 40) == 0;
  close(fd);
  if (!made) GTEST_SKIP() << "this file system holds no file of a tebibyte";
  PtySession session(directory.path());
  ChooseFirstWeightFile(session);
  ASSERT_TRUE(session.WaitFor([&] { return Reading(session.Pid(), directory.path() / "huge.mtx"); }))
      << session.Screen();

  if (end.signal != 0) {
    session.Signal(end.signal);
  } else {
    session.HangUp();
  }
  EXPECT_EQ(session.WaitForExit(), 128 + (end.signal != 0 ? end.signal : SIGHUP));
  EXPECT_TRUE(session.ProcessGroupGone());
  if (end.signal != 0) {
    EXPECT_TRUE(ModesRestored(session));
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, EndedWhileReadingTest, ::testing::ValuesIn(kEnds),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace rlx::e2e
