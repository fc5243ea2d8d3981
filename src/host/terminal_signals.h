#pragma once

namespace rlx::host {

// The signals the terminal cares about while it runs. SIGTERM, SIGHUP, SIGINT and SIGQUIT ask the
// run to end; SIGWINCH says the window changed its size. The handlers only note the signal and
// wake the key wait through a pipe, so a signal arriving just before the wait blocks still wakes
// it. They must be in place before curses starts: curses then leaves these signals to us instead
// of ending the program without restoring the picture. One watch at a time.
class TerminalSignals {
 public:
  TerminalSignals();   // installs the handlers
  ~TerminalSignals();  // puts the previous handlers back
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  int wakeFd() const;       // readable after any of the signals; Drain empties it
  void Drain();
  int EndSignal() const;    // the first signal that asked the run to end, 0 when none
  bool TakeResize();        // true once after each SIGWINCH
};

}  // namespace rlx::host
