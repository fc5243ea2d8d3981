#pragma once
#include <string>
#include <string_view>

#include "program/program.h"
#include "program/program_end.h"

namespace rlx::program {

// The whole run: the title screen, then the evaluation cycle until one of its ends. Never returns
// normally: it ends by throwing ProgramEnd (or host::HostShutdown from a key wait).
[[noreturn]] void RunProgram(Program& program);

void ShowTitleScreen(Program& program);

// One network, in the steps every pass takes. OpenNetwork opens the file named by fileName (a
// listed name) as channel 1, cuts it to baseName and reads the layer sizes. ExceededLimit
// gives the limit warning's message for sizes the program cannot handle, empty when none.
// ReadNetwork then reads the weights, computes the relevance, closes the file and takes the
// names. Failures raise channels::RuntimeFailure with program.location set.
void OpenNetwork(Program& program);
// The open alone, with its failures (the file read by other means afterwards).
void OpenNetworkFile(Program& program);
std::string_view ExceededLimit(const Program& program);
void ReadNetwork(Program& program);

// The failure report's line: the message, " in module RLX      at address " and the location.
std::string FailureReportLine(const Program& program, int failureNumber);
[[noreturn]] void EvaluationCycle(Program& program);
void WaitForKey(Program& program);
[[noreturn]] void LimitWarning(Program& program, std::string_view message);
[[noreturn]] void EndProgram(Program& program);
[[noreturn]] void ReportFailure(Program& program, int failureNumber);

}  // namespace rlx::program
