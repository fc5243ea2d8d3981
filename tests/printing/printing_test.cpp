// The evaluator printing through the system print queue of a real scheduler (the private one
// that `scheduler start` runs, reached through CUPS_SERVER, with the raw queue "office" whose
// backend copies each job to jobs/N and its type to jobs/N.type). Each test starts from a fresh queue and no default.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "journey.h"
#include "pty_session.h"

namespace rlx::e2e {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::optional<std::string> absent = SchedulerAbsent();
    // In CI a scheduler that is not there is a fault of the set-up, not a reason to skip.
    if (absent && std::getenv("CI") != nullptr) FAIL() << *absent << " (CI is set)";
    if (absent) GTEST_SKIP() << *absent;
    for (const char* device : {"/dev/usb/lp0", "/dev/lp0"}) {
      if (fs::exists(device)) GTEST_SKIP() << device << " would take the jobs before the queue";
    }
    Admin("cancel -a -x; lpadmin -x office; lpadmin -x text; rm -f '" + jobs().string() + "'/*");
    ASSERT_EQ(Admin("lpadmin -p office -E -v capture:/").status, 0);
    network_.Write("NINENAME.mtx", Slurp(fs::path(RLX_SOURCE_DIR) / "tests/golden/NINENAME.mtx"));
    network_.Write("NINENAME.DEF", Slurp(fs::path(RLX_SOURCE_DIR) / "tests/golden/NINENAME.DEF"));
  }

  // Why the private scheduler cannot be reached, if it cannot: the fixture `scheduler start`
  // did not run (the tests were run by hand, or ctest was told to leave it out), or could not
  // start it.
  std::optional<std::string> SchedulerAbsent() {
    const char* dir = std::getenv("RLX_SCHEDULER_DIR");
    if (dir == nullptr) return "no scheduler: RLX_SCHEDULER_DIR is not set (ctest sets it)";
    scheduler_ = dir;
    if (fs::exists(scheduler_ / "skipped")) return Slurp(scheduler_ / "skipped");
    if (!fs::exists(socket())) {
      return "no scheduler at " + socket().string() + ": the test printing.scheduler_start did not run";
    }
    return std::nullopt;
  }

  struct Result {
    int status = -1;
    std::string output;
  };

  // A shell command against the private scheduler, in the C locale unless it says otherwise.
  Result Admin(const std::string& command) const {
    const std::string full = "CUPS_SERVER='" + socket().string() + "' LC_ALL=C PATH=\"$PATH:/usr/sbin\"; export CUPS_SERVER LC_ALL PATH; " +
                             command + " 2>&1";
    Result result;
    FILE* pipe = popen(full.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[512];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

  fs::path socket() const { return scheduler_ / "socket"; }
  fs::path jobs() const { return scheduler_ / "jobs"; }
  fs::path locales() const { return scheduler_ / "locale"; }

  std::vector<fs::path> PrintedJobs() const {
    std::vector<fs::path> printed;
    for (const auto& entry : fs::directory_iterator(jobs())) {
      if (entry.path().filename() != "media-empty" && entry.path().extension() != ".type") {
        printed.push_back(entry.path());
      }
    }
    return printed;
  }

  std::string QueuedJobs() const { return Admin("lpstat -o office").output; }

  // Waits until the scheduler has no job left and `done` holds.
  bool Eventually(const std::function<bool()>& done) const {
    for (int i = 0; i < 100; ++i) {
      if (QueuedJobs().empty() && done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  PtySession::Options Environment(std::map<std::string, std::optional<std::string>> extra = {}) const {
    PtySession::Options options;
    options.environment["CUPS_SERVER"] = socket().string();
    for (auto& [name, value] : extra) options.environment[name] = value;
    return options;
  }

  // From the start to the printer, once; then back on the file selection.
  static void PrintOnce(PtySession& session) {
    ChooseFirstWeightFile(session);
    ChooseDestination(session, 2);
  }

  static void ExpectFailure(PtySession& session, const std::string& message) {
    EXPECT_TRUE(session.WaitForTextAnywhere(message + " in module RLX      at address ")) << session.Screen();
    EXPECT_TRUE(session.WaitForTextAnywhere("Hit any key to return to system")) << session.Screen();
    session.Type(keys::kEnter);
    EXPECT_EQ(session.WaitForExit(), 0);
  }

  static void ExpectPrinted(PtySession& session) {
    ASSERT_TRUE(FileSelectionShown(session)) << session.Screen();
    session.Type(keys::kEsc);
    EXPECT_EQ(session.WaitForExit(), 0);
  }

  // The golden printer report, with the date and time of this run in its stamp line.
  std::string ExpectedReport(const std::string& printed) const {
    std::string golden = Slurp(fs::path(RLX_SOURCE_DIR) / "tests/golden/NINENAME.PRN");
    const std::regex stamp("\\d\\d-\\d\\d-\\d{4} @ \\d\\d:\\d\\d:\\d\\d");
    std::smatch ours;
    if (std::regex_search(printed, ours, stamp)) golden = std::regex_replace(golden, stamp, ours.str());
    return golden;
  }

  fs::path scheduler_;
  TempDirectory network_;
};

TEST_F(PrintingTest, NoDestinationIsUnavailable) {
  PtySession session(network_.path(), Environment());
  PrintOnce(session);
  ExpectFailure(session, "Device unavailable");
}

TEST_F(PrintingTest, ADestinationNamedThatDoesNotExistIsUnavailable) {
  ASSERT_EQ(Admin("lpadmin -d office").status, 0);
  for (const char* variable : {"PRINTER", "LPDEST"}) {
    PtySession session(network_.path(), Environment({{variable, "missing"}}));
    PrintOnce(session);
    ExpectFailure(session, "Device unavailable");
  }
  EXPECT_TRUE(PrintedJobs().empty());
}

// The same destinations the queue's own commands would choose, LPDEST before PRINTER.
TEST_F(PrintingTest, TheEnvironmentNamesTheDestination) {
  const std::map<std::string, std::optional<std::string>> kSettings[] = {
      {{"PRINTER", "office"}},
      {{"LPDEST", "office"}, {"PRINTER", "missing"}},
  };
  for (const auto& setting : kSettings) {
    PtySession session(network_.path(), Environment(setting));
    PrintOnce(session);
    ExpectPrinted(session);
  }
  EXPECT_TRUE(Eventually([&] { return PrintedJobs().size() == 2; })) << QueuedJobs();
}

struct Locale {
  const char* name;
  bool ours;  // made by the scheduler script, found through LOCPATH
  friend void PrintTo(const Locale& locale, std::ostream* out) { *out << locale.name; }
};

class PrintingInLocaleTest : public PrintingTest, public ::testing::WithParamInterface<Locale> {};

TEST_P(PrintingInLocaleTest, TheDefaultQueueGetsTheReportByteForByte) {
  ASSERT_EQ(Admin("lpadmin -d office").status, 0);
  std::map<std::string, std::optional<std::string>> locale = {{"LANG", GetParam().name}};
  if (GetParam().ours) {
    ASSERT_TRUE(fs::exists(locales() / GetParam().name)) << "localedef made no " << GetParam().name;
    locale["LOCPATH"] = locales().string();
    // The scheduler's commands do speak German here, or the test would prove nothing.
    const Result german = Admin("LC_ALL= LOCPATH='" + locales().string() + "' LANG=" + GetParam().name + " lpstat -d");
    ASSERT_EQ(german.output.find("system default destination"), std::string::npos) << german.output;
  }
  PtySession session(network_.path(), Environment(locale));
  PrintOnce(session);
  ExpectPrinted(session);

  ASSERT_TRUE(Eventually([&] { return PrintedJobs().size() == 1; })) << QueuedJobs();
  const std::string printed = Slurp(PrintedJobs().front());
  EXPECT_EQ(printed, ExpectedReport(printed));
  EXPECT_TRUE(printed.ends_with("\f\r\n"));
  EXPECT_EQ(Slurp(PrintedJobs().front().string() + ".type"), "application/vnd.cups-raw\n");
}

INSTANTIATE_TEST_SUITE_P(Locales, PrintingInLocaleTest,
                         ::testing::Values(Locale{"C.UTF-8", false}, Locale{"de_DE.UTF-8", true}),
                         [](const auto& test) { return std::string(test.param.ours ? "German" : "C"); });

// A queue with a driver gets text its filters can print: UTF-8, with the report's line ends and
// form feed.
TEST_F(PrintingTest, AQueueWithADriverGetsUtf8Text) {
  const std::string driver = (fs::path(RLX_SOURCE_DIR) / "tests/printing/text-printer.ppd").string();
  ASSERT_EQ(Admin("lpadmin -p text -E -v capture:/ -P '" + driver + "'").status, 0);
  TempDirectory named;
  named.Write("sample.mtx", kSampleNetwork);
  named.Write("sample.DEF", "Gr\x94\xE1" "e   zwei    \r\nAusgabe\r\nminimum\r\n");
  PtySession session(named.path(), Environment({{"PRINTER", "text"}}));
  PrintOnce(session);
  ExpectPrinted(session);

  ASSERT_TRUE(Eventually([&] { return PrintedJobs().size() == 1; })) << QueuedJobs();
  const std::string printed = Slurp(PrintedJobs().front());
  EXPECT_NE(printed.find("\r\nGr\u00F6\u00DF" "e       12 "), std::string::npos) << printed;
  EXPECT_EQ(printed.find('\x94'), std::string::npos);
  EXPECT_TRUE(printed.ends_with("\f\r\n"));
  EXPECT_EQ(Slurp(PrintedJobs().front().string() + ".type"), "text/plain\n");
}

TEST_F(PrintingTest, AStoppedQueueHoldsTheJob) {
  ASSERT_EQ(Admin("lpadmin -d office && cupsdisable office").status, 0);
  PtySession session(network_.path(), Environment());
  PrintOnce(session);
  ExpectPrinted(session);
  EXPECT_NE(QueuedJobs(), "") << "held by the queue";
  EXPECT_TRUE(PrintedJobs().empty());

  ASSERT_EQ(Admin("cupsenable office").status, 0);
  EXPECT_TRUE(Eventually([&] { return PrintedJobs().size() == 1; })) << QueuedJobs();
}

TEST_F(PrintingTest, AQueueRejectingJobsIsADeviceFault) {
  ASSERT_EQ(Admin("lpadmin -d office && cupsreject office").status, 0);
  PtySession session(network_.path(), Environment());
  PrintOnce(session);
  ExpectFailure(session, "Device fault");
  EXPECT_EQ(QueuedJobs(), "");
  EXPECT_TRUE(PrintedJobs().empty());
}

TEST_F(PrintingTest, APrinterOutOfPaperSaysSoAtTheNextPrint) {
  ASSERT_EQ(Admin("lpadmin -d office && touch '" + (jobs() / "media-empty").string() + "'").status, 0);
  PtySession session(network_.path(), Environment());
  PrintOnce(session);
  ASSERT_TRUE(FileSelectionShown(session)) << session.Screen();
  ASSERT_TRUE(Eventually([&] {
    return Admin("lpoptions -p office").output.find("media-empty-error") != std::string::npos;
  })) << Admin("lpoptions -p office").output;

  session.Type(keys::kEnter);
  ChooseDestination(session, 2);
  ExpectFailure(session, "Out of paper");
  EXPECT_EQ(PrintedJobs().size(), 1u);
}

TEST_F(PrintingTest, ASchedulerThatDoesNotAnswerIsATimeout) {
  ASSERT_EQ(Admin("lpadmin -d office").status, 0);
  PtySession session(network_.path(), Environment({{"CUPS_SERVER", (scheduler_ / "no-socket").string()}}));
  PrintOnce(session);
  ExpectFailure(session, "Device timeout");
}

}  // namespace
}  // namespace rlx::e2e
