#pragma once
#include <termios.h>

#include <string>

namespace rlx::terminal {

// Every signal the run may meet while it holds the terminal, in one place.
//
// - SIGTERM, SIGHUP, SIGINT, SIGQUIT and every other signal whose default action ends the process
//   (SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, the real-time signals, ...) ask the run to end:
//   the handler notes the first one and wakes every wait, which then ends the run in order, the
//   terminal given back.
// - SIGWINCH notes a size change.
// - SIGTSTP gives the terminal back (the shell's modes, the normal screen, the cursor shown) and
//   then stops the process; SIGCONT, whatever stopped it (SIGSTOP included), takes it again (the
//   program's modes, the alternate screen) and notes that the picture must be drawn anew.
// - Faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) give the terminal back and
//   end the process by the same signal.
// The handlers do only what is safe in a handler: tcsetattr, write of strings prepared when the
// terminal was taken, and a byte into a pipe that wakes the waits. They are in place before the
// terminal is taken. One instance at a time.
class TerminalSignals {
 public:
  TerminalSignals();   // installs the handlers
  ~TerminalSignals();  // puts the previous handlers back
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // Once the terminal is taken: its descriptor, the modes to give back (the shell's) and to take
  // again (the program's), and the strings that leave and re-enter the program's screen. Until
  // then, and after Disarm, a stop or a fault leaves the terminal alone.
  void Arm(int fd, const termios& shellModes, const termios& programModes, const std::string& leave,
           const std::string& enter);
  void Disarm();

  int wakeFd() const;       // readable after any of the signals; Drain empties it
  void Drain();
  int EndSignal() const;    // the first signal that asked the run to end, 0 when none
  bool TakeResize();        // true once after each SIGWINCH
  bool TakeContinued();     // true once after each SIGCONT that took the terminal again
};

}  // namespace rlx::terminal
