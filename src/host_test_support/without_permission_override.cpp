#include "host_test_support/without_permission_override.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rlx::fakes {
namespace {

constexpr int kCouldNotDrop = 255;

// capset(2) through its system call: glibc has no wrapper, and libcap would be a dependency for
// these three bits.
bool DropOverrideCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    const auto bit = static_cast<__u32>(1u << (capability % 32));
    data[capability / 32].effective &= ~bit;
    data[capability / 32].permitted &= ~bit;
    data[capability / 32].inheritable &= ~bit;
  }
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

std::optional<int> RunWithoutPermissionOverride(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (!DropOverrideCapabilities()) _exit(kCouldNotDrop);
    _exit(body() & 0xff);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) == kCouldNotDrop) return std::nullopt;
  return WEXITSTATUS(status);
}

}  // namespace rlx::fakes
