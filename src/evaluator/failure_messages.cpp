/*
 * Finds a failure number's message by walking the runtime's table in order; the first match wins.
 */
#include "evaluator/failure_messages.h"

#include "runtime/failures.h"

namespace rlx::evaluator {

std::string_view FailureMessage(int failureNumber) {
  for (const runtime::FailureEntry& entry : runtime::kFailureTable) {
    if (entry.number == failureNumber) return entry.message;
  }
  return "Unprintable error";
}

}  // namespace rlx::evaluator
