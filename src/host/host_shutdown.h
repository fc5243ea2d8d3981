#pragma once
#include <exception>

namespace rlx::host {

// Thrown by the host when the run must end now: a termination signal (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT) arrived or the user's terminal has gone. main catches it and ends like EndProgram.
class HostShutdown : public std::exception {
 public:
  const char* what() const noexcept override { return "host shutdown"; }
};

}  // namespace rlx::host
