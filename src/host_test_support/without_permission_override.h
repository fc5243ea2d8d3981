#pragma once
#include <functional>
#include <optional>

namespace rlx::fakes {

// Runs body in a child process that holds none of the capabilities that let the superuser past
// permission bits (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER), and returns its exit
// status (body's result, 0 to 254). As another user nothing changes but the process. Empty when
// the child could not be made or could not drop them; the caller says whether that skips or
// fails. So tests of refused permissions run as root too, as they do in CI.
std::optional<int> RunWithoutPermissionOverride(const std::function<int()>& body);

}  // namespace rlx::fakes
