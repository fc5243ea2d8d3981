#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/printer.h"

namespace rlx::real {

// How long a print job may take to be handed over, to a print command or to the print queue.
inline constexpr std::chrono::milliseconds kPrintCommandTimeLimit{60'000};

// A job for a program named by the person running the evaluator: it receives the whole job on
// its standard input at Finish, and anything but a clean exit after taking all of it is an I/O
// error. A command still running after `timeLimit` is ended, and the printer was not ready: it
// is waited for as a slow printer is, up to a limit. It is ended too when `stopRequested` says
// the run is to end.
std::unique_ptr<host::PrintJob> StartCommandJob(std::vector<std::string> command, std::function<bool()> stopRequested,
                                                std::chrono::milliseconds timeLimit = kPrintCommandTimeLimit);

// Whether `program` can be run, found as execvp finds it (a name with a slash as it stands, any
// other in the PATH directories) and executable, without running it.
bool CommandCanRun(const std::string& program);

}  // namespace rlx::real
