#pragma once
#include <cstdint>
#include <exception>

namespace rlx::host {

// A key as the PC BIOS keyboard service reports it: the character code and the scan code.
// Extended keys (arrows, function keys, Alt+letter) have character 0.
struct BiosKey {
  uint8_t character = 0;
  uint8_t scan = 0;
  friend bool operator==(const BiosKey&, const BiosKey&) = default;
};

// Thrown by the host when the run must end now: a termination signal (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT) arrived or the user's terminal has gone. main catches it and ends like EndProgram.
class HostShutdown : public std::exception {
 public:
  const char* what() const noexcept override { return "host shutdown"; }
};

}  // namespace rlx::host
