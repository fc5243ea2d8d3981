/*
 * Runs real programs through RunProgram, mostly one-line /bin/sh scripts, and compares the
 * returned ProgramRun with what each script is known to do. The cases cover how a run ends, input
 * and output larger than a pipe, environment changes, and a hanging program that must be ended.
 * OnPath is checked separately at the end.
 */
#include "real/subprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace rlx::real {
namespace {

using namespace std::chrono_literals;
using End = ProgramRun::End;

std::vector<std::string> Shell(const std::string& script) { return {"/bin/sh", "-c", script}; }

// The span points into text, so the string has to outlive the RunProgram call that reads it.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(SubprocessTest, EndsAndExitStatuses) {
  const struct {
    std::vector<std::string> command;
    End end;
    int exitStatus;
    bool succeeded;
  } kCases[] = {
      {Shell("exit 0"), End::Exited, 0, true},
      {Shell("exit 3"), End::Exited, 3, false},
      {Shell("kill -9 $$"), End::Killed, -1, false},
      {{"/nonexistent/program"}, End::NotStarted, -1, false},
      {{}, End::NotStarted, -1, false},
  };
  for (const auto& c : kCases) {
    const ProgramRun run = RunProgram(c.command);
    // An empty command has no back(), so that case needs a label of its own.
    const std::string name = c.command.empty() ? "(none)" : c.command.back();
    EXPECT_EQ(run.end, c.end) << name;
    // The status has meaning only after a normal exit, so the -1 entries of the table are not
    // compared.
    if (c.end == End::Exited) {
      EXPECT_EQ(run.exitStatus, c.exitStatus) << name;
    }
    EXPECT_EQ(run.Succeeded(), c.succeeded) << name;
  }
}

TEST(SubprocessTest, InputGoesInAndOutputComesBack) {
  const std::string input(1 << 20, 'x');  // more than a pipe holds, both ways
  ProgramOptions options;
  options.input = Bytes(input);
  // cat writes while it still reads, so input and output must be moved in turn: sending the whole
  // 1 MiB first would leave both sides blocked on full pipes.
  const ProgramRun run = RunProgram({"cat"}, options);
  EXPECT_TRUE(run.Succeeded());
  EXPECT_EQ(run.output.size(), 64u * 1024) << "only the first 64 KiB are kept";
}

TEST(SubprocessTest, InputIsTakenWhenTheProgramWritesNothing) {
  const std::string input = "report\r\n\f\r\n";
  ProgramOptions options;
  options.input = Bytes(input);
  const ProgramRun run = RunProgram(Shell("cat >/dev/null; echo done"), options);
  EXPECT_TRUE(run.Succeeded());
  EXPECT_EQ(run.output, "done\n");
}

TEST(SubprocessTest, AProgramThatStopsReadingHasNotTakenItsInput) {
  const std::string input(1 << 20, 'x');
  ProgramOptions options;
  options.input = Bytes(input);
  // The shell closes its own standard input and exits with 0, which shows that a clean status
  // alone does not make a run succeed.
  const ProgramRun run = RunProgram(Shell("exec 0<&-; exit 0"), options);
  EXPECT_EQ(run.end, End::Exited);
  EXPECT_FALSE(run.inputTaken);
  EXPECT_FALSE(run.Succeeded());
}

TEST(SubprocessTest, TheEnvironmentIsChangedForTheProgramOnly) {
  setenv("RLX_SUBPROCESS_GONE", "here", 1);
  ProgramOptions options;
  options.setEnvironment = {"LC_ALL=C", "RLX_SUBPROCESS_SET=1"};
  options.removeEnvironment = {"RLX_SUBPROCESS_GONE"};
  // ${NAME-unset} gives "unset" only for a variable that does not exist; one merely emptied would
  // print "C/1/".
  const ProgramRun run = RunProgram(Shell("echo \"$LC_ALL/$RLX_SUBPROCESS_SET/${RLX_SUBPROCESS_GONE-unset}\""), options);
  EXPECT_EQ(run.output, "C/1/unset\n");
  EXPECT_STREQ(std::getenv("RLX_SUBPROCESS_GONE"), "here");
  unsetenv("RLX_SUBPROCESS_GONE");
}

// A hanging program, even one that ignores SIGTERM, is ended soon after its limit or a stop.
TEST(SubprocessTest, TimeLimitAndStopEndAHangingProgram) {
  for (const bool stop : {false, true}) {
    ProgramOptions options;
    if (stop) {
      const auto stopAt = std::chrono::steady_clock::now() + 100ms;
      options.stopRequested = [stopAt] { return std::chrono::steady_clock::now() >= stopAt; };
    } else {
      options.timeLimit = 100ms;
    }
    const auto start = std::chrono::steady_clock::now();
    // The script ignores SIGTERM and loops for ever, so it takes the later SIGKILL to end it.
    const ProgramRun run = RunProgram(Shell("trap '' TERM; echo started; while :; do sleep 1; done"), options);
    EXPECT_EQ(run.end, stop ? End::Stopped : End::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(run.Succeeded());
  }
}

TEST(SubprocessTest, OnPathFindsExecutablesOnly) {
  EXPECT_TRUE(OnPath("sh"));
  EXPECT_FALSE(OnPath("rlx-no-such-program"));
}

}  // namespace
}  // namespace rlx::real
