#include "real/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <span>
#include <sstream>

extern char** environ;

namespace rlx::real {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTickMs = 50;          // how often a stop request is looked at
constexpr useconds_t kReapPauseUs = 5'000;  // between looks for the end of a program with no pipes left
constexpr size_t kOutputKept = 64 * 1024;  // what anyone reads of a command's output
constexpr auto kGraceAfterTerm = std::chrono::milliseconds(500);

class Fd {
 public:
  Fd() = default;
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

bool MakePipe(Fd& readEnd, Fd& writeEnd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd.Reset(fds[0]);
  writeEnd.Reset(fds[1]);
  return true;
}

std::vector<std::string> EnvironmentFor(const ProgramOptions& options) {
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = nameOf(variable);
    bool replaced = false;
    for (const std::string& removed : options.removeEnvironment) replaced = replaced || removed == name;
    for (const std::string& set : options.setEnvironment) replaced = replaced || nameOf(set) == name;
    if (!replaced) result.push_back(variable);
  }
  result.insert(result.end(), options.setEnvironment.begin(), options.setEnvironment.end());
  return result;
}

// The child's signals as a shell would leave them: none blocked, SIGPIPE and SIGXFSZ (which the
// evaluator ignores) at their defaults.
pid_t Spawn(const std::vector<std::string>& command, int inputFd, int outputFd,
            const std::vector<std::string>& environment) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
  posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  pid_t child = -1;
  const int failed = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? child : -1;
}

bool Reap(pid_t child, int& status, bool block) {
  for (;;) {
    const pid_t got = waitpid(child, &status, block ? 0 : WNOHANG);
    if (got == child) return true;
    if (got == 0) return false;
    if (errno != EINTR) {
      status = -1;
      return true;
    }
  }
}

void End(pid_t child, int& status) {
  kill(child, SIGTERM);
  const auto deadline = Clock::now() + kGraceAfterTerm;
  while (Clock::now() < deadline) {
    if (Reap(child, status, false)) return;
    usleep(10'000);
  }
  kill(child, SIGKILL);
  Reap(child, status, true);
}

// SIGPIPE held back while we write to the child, so a program that stops reading makes the write
// fail instead of ending the evaluator; a SIGPIPE raised meanwhile is taken before the mask goes.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipeSignal_);
    sigaddset(&pipeSignal_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal_, &previous_);
  }
  ~PipeSignalHeld() {
    const timespec now{0, 0};
    while (sigtimedwait(&pipeSignal_, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipeSignal_;
  sigset_t previous_;
};

// The two pipes while the program runs: its input fed as it takes it, its output kept as it
// comes (the first kOutputKept bytes). A pipe the program is done with is closed.
class Exchange {
 public:
  Exchange(Fd& input, Fd& output, std::span<const uint8_t> bytes, ProgramRun& run)
      : input_(input), output_(output), bytes_(bytes), run_(run) {
    fcntl(input_.get(), F_SETFL, O_NONBLOCK);
    fcntl(output_.get(), F_SETFL, O_NONBLOCK);
    if (bytes_.empty()) input_.Close();
  }

  // Waits a tick at most for either pipe, then serves what is ready.
  void Step() {
    pollfd watched[2] = {};
    nfds_t count = 0;
    int outputAt = -1, inputAt = -1;
    if (output_.get() >= 0) outputAt = Watch(watched, count, output_, POLLIN);
    if (input_.get() >= 0) inputAt = Watch(watched, count, input_, POLLOUT);
    if (count > 0) {
      poll(watched, count, kTickMs);
    } else {
      usleep(kReapPauseUs);
    }
    if (outputAt >= 0 && watched[outputAt].revents != 0) ReadOutput();
    if (inputAt >= 0 && watched[inputAt].revents != 0) WriteInput();
  }

  // After the program's end: the output it left, and whether it took all its input.
  void Finish() {
    if (output_.get() >= 0) ReadOutput();
    if (input_.get() >= 0) run_.inputTaken = false;
  }

 private:
  static int Watch(pollfd* watched, nfds_t& count, const Fd& fd, short events) {
    watched[count] = {fd.get(), events, 0};
    return static_cast<int>(count++);
  }

  void ReadOutput() {
    char buffer[4096];
    for (;;) {
      const ssize_t got = read(output_.get(), buffer, sizeof buffer);
      if (got <= 0) {
        if (got == 0 || (errno != EINTR && errno != EAGAIN)) output_.Close();
        return;
      }
      const size_t room = kOutputKept - std::min(kOutputKept, run_.output.size());
      run_.output.append(buffer, std::min(room, static_cast<size_t>(got)));
    }
  }

  void WriteInput() {
    const ssize_t wrote = write(input_.get(), bytes_.data() + written_, bytes_.size() - written_);
    if (wrote > 0) {
      written_ += static_cast<size_t>(wrote);
      if (written_ == bytes_.size()) input_.Close();
    } else if (wrote < 0 && errno != EINTR && errno != EAGAIN) {
      run_.inputTaken = false;  // it closed its input before taking all of it
      input_.Close();
    }
  }

  Fd& input_;
  Fd& output_;
  std::span<const uint8_t> bytes_;
  size_t written_ = 0;
  ProgramRun& run_;
};

// Why the run is broken off now, if it is: a stop requested, or the time limit passed.
std::optional<ProgramRun::End> BreakOff(const ProgramOptions& options, std::optional<Clock::time_point> deadline) {
  if (options.stopRequested && options.stopRequested()) return ProgramRun::End::Stopped;
  if (deadline && Clock::now() >= *deadline) return ProgramRun::End::TimedOut;
  return std::nullopt;
}

// Serves the pipes until the program ends (its own end: a child of its own may still hold the
// output open), or ends it when the run is broken off and says why.
std::optional<ProgramRun::End> WaitForEnd(pid_t child, const ProgramOptions& options, Exchange& exchange, int& status) {
  const auto deadline = options.timeLimit ? std::optional(Clock::now() + *options.timeLimit) : std::nullopt;
  for (;;) {
    if (const std::optional<ProgramRun::End> why = BreakOff(options, deadline)) {
      End(child, status);
      return why;
    }
    exchange.Step();
    if (Reap(child, status, false)) return std::nullopt;
  }
}

void RecordEnd(ProgramRun& run, int status) {
  if (WIFEXITED(status)) {
    run.end = ProgramRun::End::Exited;
    run.exitStatus = WEXITSTATUS(status);
  } else {
    run.end = ProgramRun::End::Killed;
  }
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& command, const ProgramOptions& options) {
  ProgramRun run;
  if (command.empty()) return run;
  Fd inputRead, inputWrite, outputRead, outputWrite;
  if (!MakePipe(inputRead, inputWrite) || !MakePipe(outputRead, outputWrite)) return run;
  const pid_t child = Spawn(command, inputRead.get(), outputWrite.get(), EnvironmentFor(options));
  inputRead.Close();
  outputWrite.Close();
  if (child < 0) return run;

  PipeSignalHeld held;
  Exchange exchange(inputWrite, outputRead, options.input, run);
  int status = 0;
  if (const std::optional<ProgramRun::End> brokenOff = WaitForEnd(child, options, exchange, status)) {
    run.end = *brokenOff;
    return run;
  }
  exchange.Finish();
  RecordEnd(run, status);
  return run;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    if (directory.empty()) directory = ".";
    if (access((directory + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace rlx::real
