/*
 * Finds a printer on the host and carries print jobs to it, either into a device file or into the
 * standard input of a spawned program. FindPrinter settles the choice once, and StartJob turns it
 * into a DeviceJob, which writes as bytes arrive, or a CommandJob, which gathers them and runs its
 * program only at Finish. A caller therefore has to call Finish to learn how the job ended, and
 * for a command to have it printed at all. The child processes, both print commands and the
 * `lpstat` query, go through Spawn and ExitedCleanly.
 */
#include "host/real_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "host/terminal_signals.h"

extern char** environ;

namespace rlx::host {
namespace {

constexpr int kDeviceTimeoutMs = 30'000;

// Serves open, write and close alike. ENOENT from opening a device file that has gone gives
// NotReady, while an error not listed, such as EACCES, gives IoError.
PrinterStatus StatusOfErrno(int error) {
  switch (error) {
    case ENOSPC: return PrinterStatus::OutOfPaper;
    case EIO: return PrinterStatus::WriteFault;
    case ENOENT: case ENXIO: case ENODEV: case EBUSY: case EAGAIN: case ETIMEDOUT: return PrinterStatus::NotReady;
    default: return PrinterStatus::IoError;
  }
}

// Owns a non-blocking descriptor from the moment it is built; Finish closes it and reports the
// result, and the destructor closes it when a job is dropped without Finish.
class DeviceJob : public PrintJob {
 public:
  explicit DeviceJob(int fd) : fd_(fd) {}
  ~DeviceJob() override {
    if (fd_ >= 0) close(fd_);
  }

  // Loops because a device may take only part of the bytes: if 300 of 1000 are accepted, the next
  // write starts at offset 300. The time limit applies to each wait, not the whole job, so a slow
  // printer that keeps accepting bytes is not cut off. An interrupted poll simply leads to another
  // write.
  PrinterStatus Write(std::span<const uint8_t> bytes) override {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t wrote = write(fd_, bytes.data() + done, bytes.size() - done);
      if (wrote > 0) {
        done += static_cast<size_t>(wrote);
      } else if (wrote < 0 && errno == EINTR) {
        continue;
      } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd ready{fd_, POLLOUT, 0};
        const int got = poll(&ready, 1, kDeviceTimeoutMs);
        if (got == 0) return PrinterStatus::NotReady;
        if (got < 0 && errno != EINTR) return StatusOfErrno(errno);
      } else {
        // A write of 0 bytes sets no errno and makes no progress, so it ends the job instead of
        // looping.
        return wrote < 0 ? StatusOfErrno(errno) : PrinterStatus::IoError;
      }
    }
    return PrinterStatus::Ok;
  }

  PrinterStatus Finish() override {
    const int fd = fd_;
    // Cleared before close, so that the destructor cannot close the same number a second time,
    // even when close reports an error.
    fd_ = -1;
    return close(fd) == 0 ? PrinterStatus::Ok : StatusOfErrno(errno);
  }

 private:
  int fd_;
};

// Runs a program without a shell: standard input from inputFd (or /dev/null), standard output
// into outputFd (or /dev/null), standard error to /dev/null, so nothing it says reaches the
// screen. Returns the child's id, or -1.
pid_t Spawn(const std::vector<std::string>& command, int inputFd, int outputFd) {
  if (command.empty()) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipe ends are close-on-exec, but dup2 clears that flag on the copy: the child keeps 0 or 1
  // and loses the original descriptors at exec.
  if (inputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (outputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Blocked and ignored signals survive an exec, whereas caught ones return to their default by
  // themselves. So the child gets an empty mask, and the signals that may be ignored here are
  // reset explicitly.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);  // ignored by the evaluator itself
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  // The error comes back as the return value, not in errno. A program that cannot be run may also
  // show up as a child exiting with 127, which ExitedCleanly then reports as a failure.
  const int failed = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? child : -1;
}

bool ExitedCleanly(pid_t child) {
  int status = 0;
  if (!AwaitChild(child, status)) return false;  // throws HostShutdown when the run must end
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes everything to a pipe with SIGPIPE held back, so a command that stops reading makes the
// write fail instead of ending the program.
bool WriteToPipe(int fd, const std::vector<uint8_t>& bytes) {
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipeSignal, &previous);
  bool ok = true;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += static_cast<size_t>(wrote);
    } else if (!(wrote < 0 && errno == EINTR)) {
      ok = false;
      break;
    }
  }
  if (!ok) {
    // A blocked SIGPIPE stays pending and would be delivered as soon as the old mask returns, so
    // it is taken off first; the zero timeout returns at once when there is none.
    const timespec now{0, 0};
    sigtimedwait(&pipeSignal, nullptr, &now);  // the SIGPIPE this write raised, if any
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

class CommandJob : public PrintJob {
 public:
  explicit CommandJob(std::vector<std::string> command) : command_(std::move(command)) {}

  // Only collects, so the result is Ok whatever becomes of the command; its failures appear at
  // Finish.
  PrinterStatus Write(std::span<const uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return PrinterStatus::Ok;
  }

  PrinterStatus Finish() override {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return PrinterStatus::IoError;
    const pid_t child = Spawn(command_, pipeFds[0], -1);
    // With the parent's read end closed, the child holds the only reader, and its early exit makes
    // the write fail instead of blocking on a full pipe.
    close(pipeFds[0]);
    if (child < 0) {
      close(pipeFds[1]);
      return PrinterStatus::IoError;
    }
    const bool written = WriteToPipe(pipeFds[1], bytes_);
    // The child sees end of input only when this end is closed, so closing has to come before the
    // wait, or both sides would wait for each other. The child is waited for even after a failed
    // write.
    close(pipeFds[1]);
    const bool exited = ExitedCleanly(child);
    return written && exited ? PrinterStatus::Ok : PrinterStatus::IoError;
  }

 private:
  std::vector<std::string> command_;
  std::vector<uint8_t> bytes_;
};

// Splits at white space only; quotes have no meaning. "lp -d office" gives three words, and a
// quoted name with a blank in it still falls into two.
std::vector<std::string> SplitWords(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string RunForOutput(const std::vector<std::string>& command) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  const pid_t child = Spawn(command, -1, pipeFds[1]);
  // While the parent holds a write end, the read loop below would never reach the end of the
  // output.
  close(pipeFds[1]);
  std::string output;
  if (child >= 0) {
    char buffer[512];
    for (;;) {
      const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
      if (got > 0) {
        output.append(buffer, static_cast<size_t>(got));
      } else if (!(got < 0 && errno == EINTR)) {
        break;
      }
    }
    // Waiting comes after reading to the end, since a child blocked on a full pipe would not exit.
    // Output from a command that failed is dropped.
    if (!ExitedCleanly(child)) output.clear();
  }
  close(pipeFds[0]);
  return output;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    // An empty entry in PATH stands for the current directory: "/usr/bin::/bin" is searched as
    // /usr/bin, ".", /bin.
    if (directory.empty()) directory = ".";
    if (access((directory + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

bool NonEmptyEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

PrinterSetup FindPrinter() {
  PrinterSetup setup;
  if (const char* configured = std::getenv("RLX_PRINTER_COMMAND")) {
    auto words = SplitWords(configured);
    if (words.empty()) return setup;  // set but blank: no printer, whatever the host has
    setup.kind = PrinterSetup::Kind::Command;
    setup.command = std::move(words);
    return setup;
  }
  for (const char* device : {"/dev/usb/lp0", "/dev/lp0"}) {
    struct stat info{};
    // The character device test keeps an ordinary file of that name from being taken for a
    // printer.
    if (stat(device, &info) == 0 && S_ISCHR(info.st_mode) && access(device, W_OK) == 0) {
      setup.kind = PrinterSetup::Kind::Device;
      setup.device = device;
      return setup;
    }
  }
  if (OnPath("lp")) {
    const bool named = NonEmptyEnvironment("PRINTER") || NonEmptyEnvironment("LPDEST");
    const bool systemDefault =
        RunForOutput({"lpstat", "-d"}).find("system default destination:") != std::string::npos;
    if (named || systemDefault) {
      setup.kind = PrinterSetup::Kind::Command;
      // No destination is passed, as `lp` itself consults the same variables and the system
      // default.
      setup.command = {"lp"};
    }
  }
  return setup;
}

// Returns a job exactly when status is Ok. For a command that only means the job can collect
// bytes, as nothing has been started yet.
std::unique_ptr<PrintJob> RealPrinter::StartJob(PrinterStatus& status) {
  switch (setup_.kind) {
    case PrinterSetup::Kind::None:
      status = PrinterStatus::NotReady;
      return nullptr;
    case PrinterSetup::Kind::Command:
      status = PrinterStatus::Ok;
      return std::make_unique<CommandJob>(setup_.command);
    case PrinterSetup::Kind::Device: {
      // O_NONBLOCK makes a full device answer EAGAIN, which lets DeviceJob::Write limit its wait
      // through poll.
      const int fd = open(setup_.device.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) {
        status = StatusOfErrno(errno);
        return nullptr;
      }
      status = PrinterStatus::Ok;
      return std::make_unique<DeviceJob>(fd);
    }
  }
  status = PrinterStatus::IoError;
  return nullptr;
}

}  // namespace rlx::host
