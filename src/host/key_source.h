#pragma once
#include <optional>

#include "host/host_shutdown.h"
#include "host/key_event.h"

namespace rlx::host {

// Where keystrokes come from, as key events: the host hands out what was pressed, and the
// emulated PC's keyboard decides what, if anything, it reports for it. Called from the emulated
// PC's thread only; a key event is the caller's once handed out.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits up to timeoutMs milliseconds (negative: without limit) for the next key; nullopt when
  // none arrived in time. Throws HostShutdown when the terminal is gone or a signal asks to end.
  virtual std::optional<KeyEvent> NextKey(int timeoutMs) = 0;
  // A key that has already arrived, without waiting at all (not even for the rest of an escape
  // sequence); nullopt when none has. A source whose keys arrive only when the program waits
  // (a script) has none.
  virtual std::optional<KeyEvent> ArrivedKey() { return std::nullopt; }
};

}  // namespace rlx::host
