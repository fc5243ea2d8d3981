#include "real/real_printer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <cstdlib>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/host_shutdown.h"
#include "real/print_command.h"

namespace rlx::real {
namespace {

namespace fs = std::filesystem;

class RealPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rlx-printer-XXXXXX").string();
    // mkdtemp fills in the X's in the string's own buffer, so directory_ is taken from it
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { fs::remove_all(directory_); }

  // A missing file reads as an empty string, so tests that expect no file use fs::exists instead.
  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The span does not own the text. Passing a temporary works for the length of the call only, so
  // a job that sends its bytes later has to keep a copy.
  static std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
  }
  // The setup's command is run without a shell, so one is named here to give the scripts
  // redirection and `exit`.
  PrinterSetup Command(const std::string& script) {
    return PrinterSetup{PrinterSetup::Kind::Command, {}, {"/bin/sh", "-c", script}};
  }
  PrinterSetup Device(const std::string& path) {
    return PrinterSetup{PrinterSetup::Kind::Device, path, {}};
  }

  fs::path directory_;
};

TEST_F(RealPrinterTest, NoPrinterIsAbsent) {
  RealPrinter printer(PrinterSetup{});
  EXPECT_FALSE(printer.Present());
  // Starts as the opposite of what is expected, so the check fails if StartJob leaves it alone.
  host::PrinterStatus status = host::PrinterStatus::Ok;
  EXPECT_EQ(printer.StartJob(status), nullptr);
  EXPECT_EQ(status, host::PrinterStatus::Unavailable);
}

TEST_F(RealPrinterTest, CommandReceivesTheWholeJobAtFinish) {
  const fs::path out = directory_ / "job";
  RealPrinter printer(Command("cat > '" + out.string() + "'"));
  EXPECT_TRUE(printer.Present());
  host::PrinterStatus status = host::PrinterStatus::IoError;
  auto job = printer.StartJob(status);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(status, host::PrinterStatus::Ok);
  // Holds bytes above 127, a zero byte and a form feed, so text conversion or stopping at the zero
  // would show. The zero is added separately because a string built from a literal would end at
  // it.
  const std::string report = std::string("Relevance\r\n\xC9\xCD\r\n") + std::string(1, '\0') + "\f";
  EXPECT_EQ(job->Write(Bytes(report.substr(0, 5))), host::PrinterStatus::Ok);
  EXPECT_EQ(job->Write(Bytes(report.substr(5))), host::PrinterStatus::Ok);
  // The shell creates this file as soon as it starts, so its absence means that the command has
  // not been run yet.
  EXPECT_FALSE(fs::exists(out)) << "a queue gets the job only when it is finished";
  EXPECT_EQ(job->Finish(), host::PrinterStatus::Ok);
  EXPECT_EQ(Read(out), report);
}

TEST_F(RealPrinterTest, UnfinishedCommandJobIsCancelled) {
  const fs::path out = directory_ / "job";
  RealPrinter printer(Command("cat > '" + out.string() + "'"));
  host::PrinterStatus status;
  {
    // The job is dropped at the end of this block without Finish, which must cancel it.
    auto job = printer.StartJob(status);
    ASSERT_NE(job, nullptr);
    job->Write(Bytes("half a report"));
  }
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(RealPrinterTest, CommandFailuresAreIoErrors) {
  // The script reads all its input first, so the exit status 3 is the only thing that can make the
  // job fail.
  RealPrinter printer(Command("cat > /dev/null; exit 3"));
  host::PrinterStatus status;
  auto job = printer.StartJob(status);
  ASSERT_NE(job, nullptr);
  job->Write(Bytes("text"));
  EXPECT_EQ(job->Finish(), host::PrinterStatus::IoError);
}

// A command that cannot run is found out when the job starts, before any of it is produced, as a
// printer that is not ready; it is looked up as execvp would, and never started.
TEST_F(RealPrinterTest, CommandThatCannotRunIsNotReady) {
  const fs::path notExecutable = directory_ / "print.sh";
  std::ofstream(notExecutable) << "#!/bin/sh\n";
  const fs::path started = directory_ / "started";
  const std::string missingOnPath = "rlx-no-such-print-command";
  // Four ways to be unable to run: no such file, a file without execute permission, a directory
  // (whose execute bits do not make it a program), and a bare name that is not on PATH.
  for (const std::string& program : {(directory_ / "no-such-program").string(), notExecutable.string(),
                                     directory_.string(), missingOnPath}) {
    RealPrinter printer(PrinterSetup{PrinterSetup::Kind::Command, {}, {program, started.string()}});
    host::PrinterStatus status = host::PrinterStatus::Ok;
    EXPECT_EQ(printer.StartJob(status), nullptr) << program;
    EXPECT_EQ(status, host::PrinterStatus::NotReady) << program;
  }
  // A bare name is looked up on PATH, and a name with a slash is used as it is.
  for (const char* program : {"sh", "/bin/sh"}) {
    RealPrinter printer(PrinterSetup{PrinterSetup::Kind::Command, {}, {program, "-c", ":"}});
    host::PrinterStatus status = host::PrinterStatus::IoError;
    EXPECT_NE(printer.StartJob(status), nullptr) << program;
    EXPECT_EQ(status, host::PrinterStatus::Ok) << program;
  }
}

// A slow command is waited for up to its limit, and is then a printer that was not ready.
TEST_F(RealPrinterTest, ACommandPastItsTimeLimitIsNotReady) {
  // Started directly, as RealPrinter offers no way to give a time limit.
  const auto job = StartCommandJob({"/bin/sh", "-c", "sleep 30"}, [] { return false; }, std::chrono::milliseconds(200));
  job->Write(Bytes("report"));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(job->Finish(), host::PrinterStatus::NotReady);
  // Lies well between the limit of 200 ms and the 30 seconds of the sleep, so a slow machine
  // passes but waiting for the command to end does not.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST_F(RealPrinterTest, CommandThatStopsReadingFailsWithoutEndingTheProgram) {
  // The script closes its input and then exits with 0, so the error has to come from the input it
  // did not take.
  RealPrinter printer(Command("exec 0<&-; sleep 0"));
  host::PrinterStatus status;
  auto job = printer.StartJob(status);
  ASSERT_NE(job, nullptr);
  job->Write(Bytes(std::string(1 << 20, 'x')));  // more than a pipe holds
  EXPECT_EQ(job->Finish(), host::PrinterStatus::IoError);
}

TEST_F(RealPrinterTest, DeviceIsWrittenAsTheJobGoes) {
  const fs::path device = directory_ / "lp0";
  // An ordinary file will do, because the check for a character device is in FindPrinter, which is
  // not used here.
  std::ofstream(device).close();
  RealPrinter printer(Device(device.string()));
  host::PrinterStatus status;
  auto job = printer.StartJob(status);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->Write(Bytes("line 1\r\n")), host::PrinterStatus::Ok);
  // Read before Finish, to show that the bytes do not wait in a buffer.
  EXPECT_EQ(Read(device), "line 1\r\n");
  EXPECT_EQ(job->Finish(), host::PrinterStatus::Ok);
}

TEST_F(RealPrinterTest, MissingDeviceIsNotReady) {
  RealPrinter printer(Device((directory_ / "gone").string()));
  host::PrinterStatus status = host::PrinterStatus::Ok;
  EXPECT_EQ(printer.StartJob(status), nullptr);
  // A device that was set up but is gone is NotReady; Unavailable is for having no printer at all.
  EXPECT_EQ(status, host::PrinterStatus::NotReady);
}

TEST_F(RealPrinterTest, DeviceWithoutSpaceIsOutOfPaper) {
  // This Linux device opens normally and fails each write with "no space left", so the job starts
  // and Write reports the error.
  RealPrinter printer(Device("/dev/full"));
  host::PrinterStatus status;
  auto job = printer.StartJob(status);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->Write(Bytes("x")), host::PrinterStatus::OutOfPaper);
}

TEST_F(RealPrinterTest, EnvironmentNamesTheCommand) {
  // The extra blanks must not turn into empty arguments. The program need not exist, as
  // FindPrinter does not look for it.
  setenv("RLX_PRINTER_COMMAND", "  /usr/bin/lp  -d office ", 1);
  const PrinterSetup setup = FindPrinter();
  unsetenv("RLX_PRINTER_COMMAND");
  EXPECT_EQ(setup.kind, PrinterSetup::Kind::Command);
  EXPECT_EQ(setup.command, (std::vector<std::string>{"/usr/bin/lp", "-d", "office"}));
}

// Ended, the command has not failed: the run ends there, with no printer failure to report.
TEST_F(RealPrinterTest, CommandIsEndedWhenTheRunIsToEnd) {
  RealPrinter printer(Command("cat > /dev/null; sleep 60"));
  bool endRequested = false;
  // Must come before StartJob, which gives the job its own copy of the callback. The flag is
  // captured by reference, so changing it later still reaches the job.
  printer.EndCommandsWhen([&endRequested] { return endRequested; });
  host::PrinterStatus status;
  auto job = printer.StartJob(status);
  ASSERT_NE(job, nullptr);
  job->Write(Bytes("text"));
  // Set only now, because StartJob and Write would also throw once the flag is true.
  endRequested = true;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(job->Finish(), host::HostShutdown);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// With a queue's commands on PATH (here stand-ins that say what a scheduler would), the printer
// is the queue, and the scheduler's answer decides each job.
TEST_F(RealPrinterTest, QueueIsAskedAtEachJob) {
  // FindPrinter prefers a device to the queue, so on a host with one the queue might never be
  // chosen.
  for (const char* device : {"/dev/usb/lp0", "/dev/lp0"}) {
    if (fs::exists(device)) GTEST_SKIP() << device << " comes before the queue";
  }
  const char* path = std::getenv("PATH");
  // Copied, because setenv may invalidate the pointer that getenv returned.
  const std::string savedPath = path ? path : "";
  unsetenv("RLX_PRINTER_COMMAND");
  // Leaves only the test's own directory on PATH, which hides any real `lp` and `lpstat`.
  setenv("PATH", directory_.c_str(), 1);
  EXPECT_EQ(FindPrinter().kind, PrinterSetup::Kind::None) << "no queue commands";

  const struct {
    const char* lpstat;
    host::PrinterStatus status;
  } kCases[] = {
      {"scheduler is not running", host::PrinterStatus::NotReady},
      {"scheduler is running\nno system default destination", host::PrinterStatus::Unavailable},
  };
  for (const auto& c : kCases) {
    // The script starts with an absolute path because PATH no longer leads to a shell.
    std::ofstream(directory_ / "lpstat") << "#!/bin/sh\nprintf '" << c.lpstat << "\\n'\n";
    std::ofstream(directory_ / "lp") << "#!/bin/sh\nexit 1\n";
    // New files have no execute permission, and without it FindPrinter would not count them as
    // installed.
    fs::permissions(directory_ / "lpstat", fs::perms::owner_all);
    fs::permissions(directory_ / "lp", fs::perms::owner_all);
    const PrinterSetup setup = FindPrinter();
    // The setup is a queue whatever the scheduler says; its answer matters only when StartJob
    // asks.
    EXPECT_EQ(setup.kind, PrinterSetup::Kind::Queue);
    RealPrinter printer(setup);
    EXPECT_TRUE(printer.Present());
    host::PrinterStatus status = host::PrinterStatus::Ok;
    EXPECT_EQ(printer.StartJob(status), nullptr) << c.lpstat;
    EXPECT_EQ(status, c.status) << c.lpstat;
  }
  setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(RealPrinterTest, BlankEnvironmentSettingMeansNoPrinter) {
  // Set but blank differs from not set: the search ends at once, without trying devices or the
  // queue.
  setenv("RLX_PRINTER_COMMAND", " ", 1);
  const PrinterSetup setup = FindPrinter();
  unsetenv("RLX_PRINTER_COMMAND");
  EXPECT_EQ(setup.kind, PrinterSetup::Kind::None);
}

}  // namespace
}  // namespace rlx::real
