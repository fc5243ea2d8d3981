#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>


namespace rlx::terminal {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM,
                               SIGPIPE, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,  SIGSTKFLT};
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr size_t kStringRoom = 256;

volatile sig_atomic_t endSignal = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t armed = 0;
int wakePipe[2] = {-1, -1};

// What the handlers need, prepared by Arm outside any handler.
int terminalFd = -1;
termios shellModes{};
termios programModes{};
char leaveString[kStringRoom];
size_t leaveLength = 0;
char enterString[kStringRoom];
size_t enterLength = 0;

struct Installed {
  int signal;
  struct sigaction previous;
};
std::vector<Installed> previousActions;
std::vector<char> alternateStack;

void Wake() {
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = write(wakePipe[1], &byte, 1);  // a full pipe wakes anyway
}

void WriteAll(const char* text, size_t length) {
  while (length > 0) {
    const ssize_t wrote = write(terminalFd, text, length);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    text += wrote;
    length -= static_cast<size_t>(wrote);
  }
}

void GiveTerminalBack() {
  if (armed == 0) return;
  tcsetattr(terminalFd, TCSADRAIN, &shellModes);
  WriteAll(leaveString, leaveLength);
}

void NoteEnd(int signal) {
  const int savedErrno = errno;
  if (endSignal == 0) endSignal = signal;
  Wake();
  errno = savedErrno;
}

void NoteResize(int) {
  const int savedErrno = errno;
  resized = 1;
  Wake();
  errno = savedErrno;
}

// Runs with SIGCONT blocked, so a continue cannot interleave its writes with the give-back.
void Stop(int) {
  const int savedErrno = errno;
  GiveTerminalBack();
  // A continue sent while the terminal was being given back (kill -TSTP then kill -CONT from a
  // script) has already asked for the run to go on: stopping now would lose it for good, since a
  // stop discards a pending continue. Its handler runs when this one returns.
  sigset_t pending;
  sigemptyset(&pending);
  if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1) {
    errno = savedErrno;
    return;
  }
  // SIGSTOP, not SIGTSTP again: the kernel drops SIGTSTP for a process group that no shell
  // controls, and the terminal has been given back already. SIGCONT's handler takes it again.
  raise(SIGSTOP);
  errno = savedErrno;
}

void Continue(int) {
  const int savedErrno = errno;
  // In the background the terminal belongs to someone else: it is taken at the next continue in
  // the foreground.
  if (armed != 0 && tcgetpgrp(terminalFd) == getpgrp()) {
    tcsetattr(terminalFd, TCSADRAIN, &programModes);
    WriteAll(enterString, enterLength);
    continued = 1;
    Wake();
  }
  errno = savedErrno;
}

void Fault(int signal) {
  GiveTerminalBack();
  armed = 0;
  struct sigaction fallback{};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);  // sent with kill, or a fault: either way the process ends by it here
}

void Install(int signal, void (*handler)(int), int flags, int alsoBlocked = 0) {
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  if (alsoBlocked != 0) sigaddset(&action.sa_mask, alsoBlocked);
  action.sa_flags = flags;
  Installed entry{signal, {}};
  if (sigaction(signal, &action, &entry.previous) == 0) previousActions.push_back(entry);
}

void CopyString(const std::string& text, char* room, size_t& length) {
  length = std::min(text.size(), kStringRoom);
  std::memcpy(room, text.data(), length);
}

}  // namespace

TerminalSignals::TerminalSignals() {
  endSignal = 0;
  resized = 0;
  continued = 0;
  armed = 0;
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
  // A fault from a stack that ran out needs a stack of its own for its handler.
  alternateStack.assign(std::max<size_t>(SIGSTKSZ, 64 * 1024), 0);
  stack_t stack{};
  stack.ss_sp = alternateStack.data();
  stack.ss_size = alternateStack.size();
  sigaltstack(&stack, nullptr);

  // Restarted calls keep printer and file writes whole; every wait is woken by the pipe.
  for (int signal : kEndSignals) Install(signal, NoteEnd, SA_RESTART);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) Install(signal, NoteEnd, SA_RESTART);
  Install(SIGWINCH, NoteResize, SA_RESTART);
  Install(SIGTSTP, Stop, SA_RESTART, SIGCONT);
  Install(SIGCONT, Continue, SA_RESTART);
  for (int signal : kFaults) Install(signal, Fault, SA_ONSTACK | SA_NODEFER);
}

TerminalSignals::~TerminalSignals() {
  armed = 0;
  for (auto it = previousActions.rbegin(); it != previousActions.rend(); ++it) {
    sigaction(it->signal, &it->previous, nullptr);
  }
  previousActions.clear();
  for (int& fd : wakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void TerminalSignals::Arm(int fd, const termios& shell, const termios& program, const std::string& leave,
                          const std::string& enter) {
  armed = 0;
  terminalFd = fd;
  shellModes = shell;
  programModes = program;
  CopyString(leave, leaveString, leaveLength);
  CopyString(enter, enterString, enterLength);
  armed = 1;
}

void TerminalSignals::Disarm() { armed = 0; }

int TerminalSignals::wakeFd() const { return wakePipe[0]; }

void TerminalSignals::Drain() {
  char buffer[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

int TerminalSignals::EndSignal() const { return endSignal; }

bool TerminalSignals::TakeResize() {
  if (resized == 0) return false;
  resized = 0;
  return true;
}

bool TerminalSignals::TakeContinued() {
  if (continued == 0) return false;
  continued = 0;
  return true;
}

}  // namespace rlx::terminal
