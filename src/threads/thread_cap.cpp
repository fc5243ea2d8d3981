#include "threads/thread_cap.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace rlx::threads {
namespace {

unsigned AffinityCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return kMostThreads;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

// The cgroup (version 2) the process runs in, from /proc/self/cgroup's "0::/path" line.
std::optional<unsigned> CgroupCpus() {
  std::ifstream membership("/proc/self/cgroup");
  std::string line;
  while (std::getline(membership, line)) {
    if (line.rfind("0::", 0) != 0) continue;
    std::ifstream cpuMax("/sys/fs/cgroup" + line.substr(3) + "/cpu.max");
    const std::string text((std::istreambuf_iterator<char>(cpuMax)), std::istreambuf_iterator<char>());
    return CpusOfCpuMax(text);
  }
  return std::nullopt;
}

unsigned ComputeCap() {
  unsigned cap = std::min(kMostThreads, AffinityCpus());
  if (const std::optional<unsigned> cgroup = CgroupCpus()) cap = std::min(cap, *cgroup);
  if (const char* setting = std::getenv("RLX_THREADS")) {
    if (const std::optional<unsigned> wanted = ParseThreadCount(setting)) cap = std::min(cap, *wanted);
  }
  return std::max(cap, 1u);
}

std::optional<unsigned long long> WholeNumber(std::string_view text) {
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<unsigned> ParseThreadCount(std::string_view text) {
  const std::optional<unsigned long long> value = WholeNumber(text);
  if (!value || *value == 0) return std::nullopt;
  return static_cast<unsigned>(std::min<unsigned long long>(*value, kMostThreads));
}

std::optional<unsigned> CpusOfCpuMax(std::string_view cpuMax) {
  while (!cpuMax.empty() && (cpuMax.back() == '\n' || cpuMax.back() == ' ')) cpuMax.remove_suffix(1);
  const size_t blank = cpuMax.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::optional<unsigned long long> quota = WholeNumber(cpuMax.substr(0, blank));
  const std::optional<unsigned long long> period = WholeNumber(cpuMax.substr(blank + 1));
  if (!quota || !period || *period == 0) return std::nullopt;  // "max": no limit
  const unsigned long long cpus = (*quota + *period - 1) / *period;
  return static_cast<unsigned>(std::clamp<unsigned long long>(cpus, 1, kMostThreads));
}

bool ThreadSettingValid() {
  const char* setting = std::getenv("RLX_THREADS");
  return setting == nullptr || ParseThreadCount(setting).has_value();
}

unsigned ThreadCap() {
  static const unsigned cap = ComputeCap();
  return cap;
}

}  // namespace rlx::threads
