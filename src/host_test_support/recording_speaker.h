#pragma once
#include <cstdint>
#include <vector>

#include "host/clock.h"
#include "host/speaker.h"

namespace rlx::fakes {

// A speaker that records when each tone started and stopped, by the given clock's monotonic time.
class RecordingSpeaker : public host::Speaker {
 public:
  struct Event {
    bool start = false;  // StartTone, else Stop
    int hertz = 0;       // 0 for Stop
    uint64_t micros = 0;
    friend bool operator==(const Event&, const Event&) = default;
  };

  explicit RecordingSpeaker(host::Clock* clock = nullptr) : clock_(clock) {}
  const std::vector<Event>& events() const { return events_; }
  bool sounding() const { return !events_.empty() && events_.back().start; }

  void StartTone(int hertz) override { events_.push_back({true, hertz, Now()}); }
  void Stop() override { events_.push_back({false, 0, Now()}); }

 private:
  uint64_t Now() const { return clock_ != nullptr ? clock_->MonotonicMicros() : 0; }
  host::Clock* clock_;
  std::vector<Event> events_;
};

}  // namespace rlx::fakes
