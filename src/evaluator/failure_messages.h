#pragma once
#include <string_view>

namespace rlx::evaluator {

// The message of a failure number; "Unprintable error" for a number without one.
std::string_view FailureMessage(int failureNumber);

}  // namespace rlx::evaluator
