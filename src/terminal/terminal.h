#pragma once
#include <memory>
#include <optional>
#include <string>

#include "host/display.h"
#include "host/key_source.h"

namespace rlx::terminal {

// The user's terminal through its terminfo description: shows the PC's text page and reads keys
// as key events.
//
// - The terminal is standard input and output, or /dev/tty when either is redirected.
// - Keys: raw mode (Ctrl+C is the character 3), Enter 13, a lone Esc after 25 ms; the usual
//   variants of the Home, End, PgUp, PgDn and F1-F4 strings are known whatever TERM says.
// - A window smaller than 80x25 shows a notice instead of a garbled picture; the picture comes
//   back when the window is large enough again. Keys typed while the notice is shown are dropped:
//   the user cannot see what they would choose.
// - SIGTERM, SIGHUP, SIGINT, SIGQUIT or a hang-up of the terminal make the key wait throw
//   host::HostShutdown.
class Terminal : public host::Display, public host::KeySource {
 public:
  // Takes over the terminal for the run. Without a usable one (no terminal at all, TERM unset,
  // unknown, "dumb" or without cursor addressing) returns null and says why in `problem`, having
  // written nothing to the terminal.
  static std::unique_ptr<Terminal> Open(std::string& problem);
  ~Terminal() override;  // Close

  void Show(const host::ScreenView& view) override;
  std::optional<host::KeyEvent> NextKey(int timeoutMs) override;
  std::optional<host::KeyEvent> ArrivedKey() override;
  void Bell();
  bool HasColours() const;  // whether the terminal shows colours at all

  // Gives the terminal back (its attributes reset, the cursor shown, the normal screen, its modes
  // as they were found), then writes the last picture on the normal screen with the shell's cursor
  // below it. Later calls do nothing.
  void Close();

  // Why the run has to end: the signal received (SIGHUP when the terminal hung up without one),
  // 0 while nothing asks it to end.
  int ShutdownSignal() const;

  struct Impl;
  explicit Terminal(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rlx::terminal
