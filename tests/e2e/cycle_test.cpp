/*
 * Runs the program from start to end in a terminal session and checks what a user is left with:
 * screen text, exit status, terminal modes and written files. Each test fills a temporary
 * directory, starts a session on it, picks the first weight file and, where the run gets that far,
 * a destination. Runs that fail share one helper, which checks the report, presses a key and
 * checks the ending. Printer settings travel in the session's options, so they are filled in
 * before the session is constructed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>

#include "journey.h"
#include "pty_session.h"

namespace rlx::e2e {
namespace {

struct LimitCase {
  const char* name;
  std::string_view weightsLine;
  std::string_view message;
};
// GoogleTest finds this overload through the namespace of LimitCase and prints the case name
// instead of the struct's raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class LimitWarningTest : public ::testing::TestWithParam<LimitCase> {};

// The warning stays on screen, black on light grey from row 21, column 23, after the program has
// ended with status 0, and the shell continues on the line below it.
TEST_P(LimitWarningTest, WarnsEndsAndLeavesTheMessage) {
  TempDirectory directory;
  directory.Write("big.mtx", std::string(GetParam().weightsLine) + "\r\n");
  PtySession session(directory.path());
  ChooseFirstWeightFile(session);
  const std::string message(GetParam().message);

  EXPECT_EQ(session.WaitForExit(), 0) << session.Screen();
  EXPECT_GE(session.Bells(), 1);
  EXPECT_TRUE(ModesRestored(session));
  EXPECT_FALSE(session.AlternateScreen());
  // The width follows the message: the 39 characters of the hidden layer text cover columns 23 to
  // 61.
  EXPECT_EQ(session.Text(21, 23, static_cast<int>(message.size())), message) << session.Screen();
  const ScreenCell cell = session.Cell(21, 23);
  EXPECT_EQ(cell.foreground, 0);
  EXPECT_EQ(cell.background, 7);
  EXPECT_EQ(session.Text(8, 18, 10), "NETHERLOOM");  // the file selection screen beneath it
  EXPECT_EQ(session.CursorRow(), 22);
  EXPECT_EQ(session.CursorColumn(), 1);
}

// The second number is the layer count and the last the output count. The middle case breaks both
// limits (4 layers, 10 outputs) and expects the layer message, so that limit must be reported
// first.
const LimitCase kLimits[] = {
    {"FourLayers", "weights 0 4 2 4 1 ", "CAN'T HANDLE MORE THAN ONE HIDDEN LAYER"},
    {"FourLayersAndTenOutputs", "weights 0 4 2 4 10 ", "CAN'T HANDLE MORE THAN ONE HIDDEN LAYER"},
    {"TenOutputs", "weights 0 3 2 4 10 ", "CAN'T HANDLE MORE THAN 9 OUTPUTS"},
};

// GoogleTest accepts only letters, digits and underscores in these suffixes and needs them unique,
// so the case names must be too.
INSTANTIATE_TEST_SUITE_P(Limits, LimitWarningTest, ::testing::ValuesIn(kLimits),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Shows the failure, waits for a key, ends with status 0 and leaves the report on screen.
void ExpectFailureReport(PtySession& session, const std::string& message) {
  const std::string line = message + " in module RLX      at address ";
  // A failed ASSERT leaves only this helper, not the calling test, so callers put nothing after it
  // that relies on the report.
  ASSERT_TRUE(session.WaitForTextAnywhere("Hit any key to return to system")) << session.Screen();
  const std::string screen = session.Screen();
  const size_t at = screen.find(line);
  ASSERT_NE(at, std::string::npos) << screen;
  // Nine characters hold an address such as 1200:0001: four digits, a colon at index 4, four
  // digits. Its value is left open because it differs between failures.
  const std::string location = screen.substr(at + line.size(), 9);
  EXPECT_EQ(location.find_first_not_of("0123456789ABCDEF:"), std::string::npos) << location;
  EXPECT_EQ(location[4], ':');
  // Without this pause, a program about to end by itself could still count as running.
  session.Settle();
  EXPECT_TRUE(session.Running()) << "the report waits for a key";

  session.Type("x");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(ModesRestored(session));
  EXPECT_FALSE(session.AlternateScreen());
  // Searched again because the session is now off the alternate screen: the report must have been
  // carried over to the normal one.
  EXPECT_NE(session.Screen().find(line), std::string::npos) << session.Screen();
  EXPECT_NE(session.Screen().find("Hit any key to return to system"), std::string::npos);
}

TEST(FailureReport, HeaderScanReachingTheEndOfTheFile) {
  TempDirectory directory;
  // The only line is not a weights line, so the search for one runs out of file.
  directory.Write("short.mtx", "this line is not the weights line at all\r\n");
  PtySession session(directory.path());
  ChooseFirstWeightFile(session);
  ExpectFailureReport(session, "Input past end of file");
}

// What choosing the Printer gives with each print command setting, before or after the report.
struct PrinterCase {
  const char* name;
  const char* command;  // RLX_PRINTER_COMMAND
  const char* failure;
};
void PrintTo(const PrinterCase& c, std::ostream* os) { *os << c.name; }

class PrinterFailureTest : public ::testing::TestWithParam<PrinterCase> {};

TEST_P(PrinterFailureTest, EndsWithTheFailureReport) {
  TempDirectory directory;
  directory.Write("sample.mtx", kSampleNetwork);
  PtySession::Options options;
  options.environment["RLX_PRINTER_COMMAND"] = GetParam().command;
  PtySession session(directory.path(), options);
  ChooseFirstWeightFile(session);
  // Destination 2 is the printer; 3, used below, is a file on disk.
  ChooseDestination(session, 2);
  ExpectFailureReport(session, GetParam().failure);
}

// The last two cases differ in how far the command gets: one cannot be started, while /bin/false
// starts and exits with a nonzero status.
const PrinterCase kPrinterCases[] = {
    {"NoPrinterPort", "", "Device unavailable"},  // set but blank: this host has no printer
    // A print command that cannot run is a printer that is not ready: said before the report goes.
    {"PrintCommandThatCannotRun", "rlx-no-such-print-command", "Device timeout"},
    {"FailingPrintQueue", "/bin/false", "Device I/O error"},
};

INSTANTIATE_TEST_SUITE_P(FailureReport, PrinterFailureTest, ::testing::ValuesIn(kPrinterCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(WholeCycle, ReportOnDiskThenBackToTheFileSelection) {
  TempDirectory directory;
  directory.Write("sample.mtx", kSampleNetwork);
  PtySession session(directory.path());
  ChooseFirstWeightFile(session);
  ChooseDestination(session, 3);
  ASSERT_TRUE(session.WaitForTextAnywhere("Saving File: sample.RLX")) << session.Screen();
  // The disk report waits for Enter at the file name; the printer run below returns to the
  // selection without a key.
  session.Type(keys::kEnter);
  ASSERT_TRUE(FileSelectionShown(session)) << session.Screen();
  session.Type(keys::kEsc);
  EXPECT_EQ(session.WaitForExit(), 0);

  const auto report = directory.Read("sample.RLX");
  ASSERT_TRUE(report.has_value());
  EXPECT_NE(report->find("OUT#1"), std::string::npos) << *report;
  EXPECT_NE(report->find("12"), std::string::npos) << *report;
  EXPECT_NE(report->find("8"), std::string::npos) << *report;
  EXPECT_NE(report->find("\r\n"), std::string::npos);
}

TEST(WholeCycle, ReportOnThePrintQueue) {
  TempDirectory directory;
  directory.Write("sample.mtx", kSampleNetwork);
  // The script copies its standard input to the path in its first argument, so the job must arrive
  // on standard input.
  directory.Write("print", "#!/bin/sh\ncat > \"$1\"\n");
  // The script is run by its path and needs the execute bit.
  chmod((directory.path() / "print").c_str(), 0755);
  const auto printed = directory.path() / "printed";
  PtySession::Options options;
  // Command and argument share one string, so the test also relies on the setting being split at
  // the blank.
  options.environment["RLX_PRINTER_COMMAND"] = (directory.path() / "print").string() + " " + printed.string();
  PtySession session(directory.path(), options);
  ChooseFirstWeightFile(session);
  ChooseDestination(session, 2);
  ASSERT_TRUE(FileSelectionShown(session)) << session.Screen();
  session.Type(keys::kEsc);
  EXPECT_EQ(session.WaitForExit(), 0);

  const auto job = directory.Read("printed");
  ASSERT_TRUE(job.has_value());
  EXPECT_NE(job->find("OUT#1"), std::string::npos) << *job;
  EXPECT_NE(job->find('\f'), std::string::npos) << "a printed report ends with a form feed";
}

}  // namespace
}  // namespace rlx::e2e
