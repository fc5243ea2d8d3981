#pragma once
#include "host/clock.h"

namespace rlx::host {

// The host's wall clock in local time and its monotonic clock.
class RealClock : public Clock {
 public:
  DateTime LocalNow() override;
  uint64_t MonotonicMicros() override;
  void SleepMicros(uint64_t micros) override;
};

}  // namespace rlx::host
