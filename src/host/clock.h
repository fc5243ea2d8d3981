#pragma once
#include <cstdint>

namespace rlx::host {

struct DateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The host's time. Called from the emulated PC's thread only; owns nothing of the caller's and
// never fails (a host clock that cannot be read gives its last reading).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime LocalNow() = 0;           // wall-clock local date and time
  virtual uint64_t MonotonicMicros() = 0;    // never goes backwards; for the timer ticks and tones
  virtual void SleepMicros(uint64_t micros) = 0;
};

}  // namespace rlx::host
