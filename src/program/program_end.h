#pragma once
#include <exception>

namespace rlx::program {

// Thrown by EndProgram, LimitWarning and ReportFailure once the program has done its part of
// ending; main catches it, restores the host and exits with status 0.
class ProgramEnd : public std::exception {
 public:
  const char* what() const noexcept override { return "program end"; }
};

}  // namespace rlx::program
