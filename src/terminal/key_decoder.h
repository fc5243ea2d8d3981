#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/key_event.h"
#include "terminal/cursor_report.h"

namespace rlx::terminal {

// One unit the terminal delivers: a character (a Unicode code point; control characters and the
// bytes of escape sequences come as characters too), or a pause: nothing more arrived within the
// escape delay.
struct TerminalInput {
  enum class Kind : uint8_t { Character, Pause };
  Kind kind = Kind::Pause;
  uint32_t value = 0;

  static TerminalInput Char(char32_t c) { return {Kind::Character, static_cast<uint32_t>(c)}; }
  static TerminalInput Quiet() { return {Kind::Pause, 0}; }
};

// Turns what the terminal delivers into key events. Pure: no terminal, no clock; the caller says
// when a pause has happened.
//
// An ESC starts a sequence: followed by a printable character or CR it is Alt with that key, by
// TAB Shift+Tab, by "[" or "O" a key's escape sequence (arrows, Home, End, PgUp, PgDn, Ins, Del,
// F1-F12, with Shift, Ctrl or Alt), by another ESC the Esc key and a new sequence; followed by a
// pause it is the Esc key. Control characters are the keys that send them: CR Enter, TAB Tab, BS
// and DEL Backspace, the other codes below 32 Ctrl with the character of their caret notation
// (Ctrl+@, Ctrl+A, ..., Ctrl+_). Terminal replies (OSC and DCS strings, device attributes,
// cursor and focus reports) and mouse reports (X10, SGR, urxvt) are consumed whole. Input that
// means no key (unknown sequences, C1 control characters) gives no key event. Whether
// a key means anything to the PC is not the decoder's concern: it reports F11 and Alt+Enter too.
class KeyDecoder {
 public:
  void Feed(const TerminalInput& input, std::vector<host::KeyEvent>& keys);
  // An escape sequence has begun: wait briefly for its rest, then feed a pause.
  bool Pending() const { return state_ != State::Ground; }

  // The terminal has been asked where its cursor is. Its answer ("ESC [ row ; column R") is taken
  // as the answer however late it comes, never as a key: on the top row it is what F3 with
  // modifiers sends, and a key nobody pressed must not act. Answers come in the order asked; a
  // modified F3 typed while one is awaited is taken for it.
  void AwaitCursorReport();
  // The answer to the latest question once it has come (answers to earlier ones are dropped).
  std::optional<CursorPosition> LatestCursorReport() const { return latestReport_; }

 private:
  enum class State : uint8_t {
    Ground,           // between keys
    Escape,           // an ESC, nothing after it yet
    Ss3,              // ESC O, perhaps with a modifier's digits
    ControlSequence,  // ESC [ with its parameters and intermediates so far
    ControlString,    // an OSC or DCS reply, up to its terminator
    StringEscape,     // an ESC inside a control string, which may begin its terminator
    MouseReport,      // the three bytes of an X10 mouse report
  };

  void Enter(State state, std::string sequence = {});
  void FeedPause(std::vector<host::KeyEvent>& keys);
  void FeedGround(char32_t c, std::vector<host::KeyEvent>& keys);
  void FeedEscape(char32_t c, std::vector<host::KeyEvent>& keys);
  void FeedSs3(char32_t c, std::vector<host::KeyEvent>& keys);
  void FeedControlSequence(char32_t c, std::vector<host::KeyEvent>& keys);
  void FeedControlString(char32_t c);
  void FeedStringEscape(char32_t c, std::vector<host::KeyEvent>& keys);
  void FeedMouseReport();
  void FinishControlSequence(std::vector<host::KeyEvent>& keys);

  State state_ = State::Ground;
  std::string sequence_;   // ESC and the characters after it so far, in Escape, Ss3 and ControlSequence
  bool overlong_ = false;  // the control sequence outgrew any key's; dropped at its end
  int mouseBytesLeft_ = 0;
  int reportsAwaited_ = 0;
  std::optional<CursorPosition> latestReport_;
};

}  // namespace rlx::terminal
