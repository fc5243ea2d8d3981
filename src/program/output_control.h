#pragma once
#include <string>

#include "program/program.h"

namespace rlx::program {

// Asks where the report goes and opens the report channel there: "SCRN:", "LPT1:" or baseName + ".RLX".
void OutputControl(Program& program);

// The report file of the network read: baseName + ".RLX".
std::string ReportFileName(const Program& program);

}  // namespace rlx::program
