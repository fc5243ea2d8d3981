/*
 * Derives ticks from the host's monotonic clock and keeps at most one tone playing. Nothing here
 * runs by itself: a tone ends when a later call finds its time past, so callers must keep calling
 * Update or a method that does.
 */
#include "pc/timer.h"

#include <cmath>

namespace rlx::pc {

Timer::Timer(host::Clock& clock, host::Speaker& speaker)
    : clock_(clock), speaker_(speaker), startMicros_(clock.MonotonicMicros()) {}

uint64_t Timer::TicksToMicros(int ticks) {
  if (ticks <= 0) return 0;
  // Two ticks are 2 x 1000000 / 18.2065, rounded to 109851 microseconds.
  return static_cast<uint64_t>(std::llround(ticks * 1e6 / kTicksPerSecond));
}

uint32_t Timer::Ticks() {
  Update();
  const uint64_t elapsed = clock_.MonotonicMicros() - startMicros_;
  return static_cast<uint32_t>(static_cast<double>(elapsed) * kTicksPerSecond / 1e6);
}

void Timer::Sound(int hertz, int ticks) {
  // A tone already due is ended first, so the sleep below is for one with time left.
  Update();
  if (sounding_) {
    const uint64_t now = clock_.MonotonicMicros();
    if (toneEndsMicros_ > now) clock_.SleepMicros(toneEndsMicros_ - now);
    speaker_.Stop();
    sounding_ = false;
  }
  if (hertz <= 0 || ticks <= 0) return;
  speaker_.StartTone(hertz);
  sounding_ = true;
  // The clock is read afresh, since the sleep above may have moved it on.
  toneEndsMicros_ = clock_.MonotonicMicros() + TicksToMicros(ticks);
}

void Timer::Update() {
  if (sounding_ && clock_.MonotonicMicros() >= toneEndsMicros_) {
    speaker_.Stop();
    sounding_ = false;
  }
}

void Timer::Silence() {
  if (!sounding_) return;
  speaker_.Stop();
  sounding_ = false;
}

std::optional<uint64_t> Timer::MicrosUntilToneEnds() {
  Update();
  if (!sounding_) return std::nullopt;
  return toneEndsMicros_ - clock_.MonotonicMicros();
}

}  // namespace rlx::pc
