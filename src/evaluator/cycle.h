#pragma once
#include <string_view>

#include "evaluator/program.h"

namespace rlx::evaluator {

// The whole run: the title screen, then the evaluation cycle until one of its ends. Never returns
// normally: it ends by throwing ProgramEnd (or host::HostShutdown from a key wait).
[[noreturn]] void RunProgram(Program& program);

void ShowTitleScreen(Program& program);
[[noreturn]] void EvaluationCycle(Program& program);
void WaitForKey(Program& program);
[[noreturn]] void LimitWarning(Program& program, std::string_view message);
[[noreturn]] void EndProgram(Program& program);
[[noreturn]] void ReportFailure(Program& program, int failureNumber);

}  // namespace rlx::evaluator
