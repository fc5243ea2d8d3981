#include "evaluator/failure_messages.h"

#include "pc/failures.h"

namespace rlx::evaluator {

std::string_view FailureMessage(int failureNumber) {
  for (const pc::FailureEntry& entry : pc::kFailureTable) {
    if (entry.number == failureNumber) return entry.message;
  }
  return "Unprintable error";
}

}  // namespace rlx::evaluator
