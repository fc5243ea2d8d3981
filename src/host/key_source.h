#pragma once
#include <optional>

#include "host/bios_key.h"

namespace rlx::host {

// Where keystrokes come from. The terminal decodes what it receives into BIOS key codes.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits up to timeoutMs milliseconds (negative: without limit) for the next key; nullopt when
  // none arrived in time. Throws HostShutdown when the terminal is gone or a signal asks to end.
  virtual std::optional<BiosKey> NextKey(int timeoutMs) = 0;
};

}  // namespace rlx::host
