#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "host/file_system.h"

namespace rlx::failure_lines {

// Where in the program a failure arose: unit and the step within it, shown in the failure line
// as four and four hexadecimal digits.
struct CodeLocation {
  uint16_t unit = 0;
  uint16_t step = 0;
};

// The message of a failure number; "Unprintable error" for a number without one.
std::string_view FailureMessage(int failureNumber);

// The program's failure line: "<message> in module RLX      at address UUUU:SSSS".
std::string FailureLine(int failureNumber, CodeLocation location);

// The failure a disk file's host error raises, as the program meets it through the emulated
// DOS: the same number its channels raise for that error. None is no failure (0).
int FailureOfHostError(host::FileError error);

}  // namespace rlx::failure_lines
