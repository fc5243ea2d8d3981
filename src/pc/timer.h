#pragma once
#include <cstdint>
#include <optional>

#include "host/clock.h"
#include "host/speaker.h"

namespace rlx::pc {

// The system timer (18.2 ticks a second) and the speaker's tone queue. A tone plays in the
// background; a second request waits until the first has finished. Every machine call gives the
// timer a chance to end a tone that is due (Update); the keyboard waits no longer than the tone
// playing lasts, so a tone ends on time while the program waits for a key.
class Timer {
 public:
  static constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
  Timer(host::Clock& clock, host::Speaker& speaker);
  uint32_t Ticks();                  // since the machine started
  // Waits (sleeping on the clock) for the tone playing now to end, then starts this one and
  // returns at once. A request of no ticks or no frequency only waits.
  void Sound(int hertz, int ticks);
  void Update();                     // ends a tone whose time is up
  void Silence();                    // stops any tone at once
  bool Sounding() const { return sounding_; }
  // How long the tone playing now still lasts; nullopt when none plays.
  std::optional<uint64_t> MicrosUntilToneEnds();

  static uint64_t TicksToMicros(int ticks);

 private:
  host::Clock& clock_;
  host::Speaker& speaker_;
  uint64_t startMicros_;
  bool sounding_ = false;
  uint64_t toneEndsMicros_ = 0;
};

}  // namespace rlx::pc
