#pragma once
#include <string_view>

namespace rlx::program {

// The message of a failure number; "Unprintable error" for a number without one.
std::string_view FailureMessage(int failureNumber);

}  // namespace rlx::program
