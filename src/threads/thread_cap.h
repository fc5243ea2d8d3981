#pragma once
#include <optional>
#include <string_view>

namespace rlx::threads {

// The most threads rlx ever runs at once, whatever the machine offers.
inline constexpr unsigned kMostThreads = 64;

// RLX_THREADS's value, or nothing when the text is not a whole number from 1 up.
std::optional<unsigned> ParseThreadCount(std::string_view text);

// The CPUs a cgroup's cpu.max ("quota period", or "max period" for none) grants, rounded up;
// nothing when it sets no limit or cannot be read.
std::optional<unsigned> CpusOfCpuMax(std::string_view cpuMax);

// Whether RLX_THREADS is unset or a whole number from 1 up.
bool ThreadSettingValid();

// How many threads the whole process uses at most, fixed at the first call: the smallest of the
// CPUs it may run on (its affinity mask, and its cgroup's cpu.max where one is set), RLX_THREADS
// when it is valid, and kMostThreads.
unsigned ThreadCap();

}  // namespace rlx::threads
