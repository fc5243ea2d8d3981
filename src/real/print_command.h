#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/printer.h"

namespace rlx::real {

// A job for a program named by the person running the evaluator: it receives the whole job on
// its standard input at Finish, and anything but a clean exit after taking all of it is an I/O
// error. It is ended when `stopRequested` says the run is to end.
std::unique_ptr<host::PrintJob> StartCommandJob(std::vector<std::string> command, std::function<bool()> stopRequested);

// Whether `program` can be run, found as execvp finds it (a name with a slash as it stands, any
// other in the PATH directories) and executable, without running it.
bool CommandCanRun(const std::string& program);

}  // namespace rlx::real
