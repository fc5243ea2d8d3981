#include "program/failure_messages.h"

#include "failure_lines/failure_line.h"

namespace rlx::program {

std::string_view FailureMessage(int failureNumber) { return failure_lines::FailureMessage(failureNumber); }

}  // namespace rlx::program
