#pragma once
#include <string>

#include "host/clock.h"

namespace rlx::native_outputs {

// The report's stamp line for a network of this DOS base name at `now`, as the program writes
// it from the DOS clock: "   " + baseName + ": " + mm-dd-yyyy + " @ " + hh:mm:ss.
std::string StampLine(const std::string& baseName, const host::DateTime& now);

}  // namespace rlx::native_outputs
