/*
 * Takes the date and time from the realtime clock, which may be set back, and elapsed time from
 * the steady clock, which never runs backwards; only differences between MonotonicMicros values
 * have meaning.
 */
#include "real/real_clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace rlx::real {

host::DateTime RealClock::LocalNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  host::DateTime result;
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.hour = local.tm_hour;
  result.minute = local.tm_min;
  result.second = local.tm_sec < 60 ? local.tm_sec : 59;  // a leap second is no DOS time
  // Cut, not rounded: 999,999,999 ns gives 99, so the field never reaches 100.
  result.hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
  return result;
}

uint64_t RealClock::MonotonicMicros() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

void RealClock::SleepMicros(uint64_t micros) {
  std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

}  // namespace rlx::real
