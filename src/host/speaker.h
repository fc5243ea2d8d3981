#pragma once

namespace rlx::host {

// The PC speaker. The emulated timer decides when a tone starts and stops. Called from the
// emulated PC's thread only; never fails (a host without a speaker stays silent).
class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void StartTone(int hertz) = 0;
  virtual void Stop() = 0;
};

}  // namespace rlx::host
