/*
 * Turns signals into flags and a pipe byte that a poll loop can see. Note, the handler, sets the
 * flag first and then writes the byte, so whoever wakes and drains the pipe finds the flag already
 * set. The state is global because a handler receives no object.
 */
#include "host/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace rlx::host {
namespace {

constexpr std::array<int, 5> kSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH};

volatile sig_atomic_t endSignal = 0;
volatile sig_atomic_t resized = 0;
int wakePipe[2] = {-1, -1};
std::array<struct sigaction, kSignals.size()> previous{};

void Note(int signal) {
  // write may change errno, which the interrupted code might be about to read.
  const int savedErrno = errno;
  if (signal == SIGWINCH) {
    resized = 1;
  } else if (endSignal == 0) {
    endSignal = signal;
  }
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = write(wakePipe[1], &byte, 1);  // a full pipe wakes anyway
  errno = savedErrno;
}

}  // namespace

TerminalSignals::TerminalSignals() {
  endSignal = 0;
  resized = 0;
  // Without a pipe both ends stay -1: poll skips a negative descriptor, and Drain does nothing.
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
  struct sigaction action{};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  // Restarted calls keep printer and file writes whole; the key wait's poll() is woken by the pipe.
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &previous[i]);
}

TerminalSignals::~TerminalSignals() {
  // Handlers go back before the pipe closes, so Note cannot write to a closed descriptor.
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous[i], nullptr);
  for (int& fd : wakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int TerminalSignals::wakeFd() const { return wakePipe[0]; }

void TerminalSignals::Drain() {
  char buffer[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

int TerminalSignals::EndSignal() const { return endSignal; }

bool TerminalSignals::TakeResize() {
  if (resized == 0) return false;
  // Cleared before the caller acts, so a further resize meanwhile is reported again.
  resized = 0;
  return true;
}

}  // namespace rlx::host
