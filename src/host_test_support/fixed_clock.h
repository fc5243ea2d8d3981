#pragma once
#include <cstdint>

#include "host/clock.h"

namespace rlx::fakes {

// A clock for tests: the local date and time stay as set; monotonic time starts at 0 and moves
// only when someone sleeps on it or the test advances it.
class FixedClock : public host::Clock {
 public:
  void SetLocalNow(const host::DateTime& now) { localNow_ = now; }
  void Advance(uint64_t micros) { monotonicMicros_ += micros; }
  uint64_t sleptMicros() const { return sleptMicros_; }  // the sum of all sleeps

  host::DateTime LocalNow() override { return localNow_; }
  uint64_t MonotonicMicros() override { return monotonicMicros_; }
  void SleepMicros(uint64_t micros) override {
    monotonicMicros_ += micros;
    sleptMicros_ += micros;
  }

 private:
  host::DateTime localNow_{1992, 3, 14, 9, 5, 0, 0};
  uint64_t monotonicMicros_ = 0;
  uint64_t sleptMicros_ = 0;
};

}  // namespace rlx::fakes
