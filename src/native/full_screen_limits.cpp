#include "native/full_screen_limits.h"

#include <cstdio>
#include <string>

namespace rlx::native {
namespace {

constexpr size_t kLargestArray = 8'192;  // numbers of 8 bytes in 64 KiB
constexpr size_t kMostOutputs = 9;

void RefuseArray(size_t bound1, size_t bound2, const std::string& what) {
  // In long double, so that no size a reader can give wraps the product round.
  const long double numbers = (static_cast<long double>(bound1) + 1) * (static_cast<long double>(bound2) + 1);
  if (numbers <= kLargestArray) return;
  char count[64];
  std::snprintf(count, sizeof count, "%.0Lf", numbers);
  throw BeyondLimits("Subscript out of range: the full-screen program cannot hold " + what + " ((" +
                     std::to_string(bound1) + " + 1) x (" + std::to_string(bound2) + " + 1) = " + count +
                     " numbers; at most " + std::to_string(kLargestArray) + ")");
}

}  // namespace

void RefuseBeyondFullScreenLimits(const Network& network) {
  if (network.sizes.size() > 3) throw BeyondLimits("CAN'T HANDLE MORE THAN ONE HIDDEN LAYER");
  if (network.sizes.size() < 3) throw BeyondLimits("a network without a hidden layer cannot be written");
  const size_t inputs = network.sizes[0], hidden = network.sizes[1], outputs = network.sizes[2];
  if (outputs > kMostOutputs) throw BeyondLimits("CAN'T HANDLE MORE THAN 9 OUTPUTS");
  const std::string in = std::to_string(inputs) + " inputs", units = std::to_string(hidden) + " hidden units",
                    out = std::to_string(outputs) + " outputs";
  RefuseArray(hidden, inputs, "the weights from " + in + " into " + units);
  RefuseArray(outputs, hidden, "the weights from " + units + " into " + out);
  RefuseArray(outputs, inputs, "the relevance of " + in + " for " + out);
}

}  // namespace rlx::native
