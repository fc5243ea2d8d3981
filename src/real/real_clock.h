#pragma once
#include "host/clock.h"

namespace rlx::real {

// The host's wall clock in local time and its monotonic clock.
class RealClock : public host::Clock {
 public:
  host::DateTime LocalNow() override;
  uint64_t MonotonicMicros() override;
  void SleepMicros(uint64_t micros) override;
};

}  // namespace rlx::real
