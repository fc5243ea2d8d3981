#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "dosfiles/file_services.h"
#include "screen/video_globals.h"

namespace rlx::pc { class Machine; }

namespace rlx::evaluator {

// Thrown by EndProgram, LimitWarning and ReportFailure once the program has done its part of
// ending; main catches it, restores the host and exits with status 0.
class ProgramEnd : public std::exception {
 public:
  const char* what() const noexcept override { return "program end"; }
};

// Where in the program a failure arose: unit (one per evaluator unit) and the step within it.
// Shown in the failure report as four and four hexadecimal digits.
struct CodeLocation {
  uint16_t unit = 0;
  uint16_t step = 0;
};

// A numeric array with bounds 0..bound1 and 0..bound2, all elements 0 when created.
struct NumericArray {
  int bound1 = -1;
  int bound2 = -1;
  std::vector<double> values;
  double& operator()(int a, int b) { return values[static_cast<size_t>(a) * (bound2 + 1) + b]; }
  double operator()(int a, int b) const { return values[static_cast<size_t>(a) * (bound2 + 1) + b]; }
};

// The program's module-level state, living for the whole run.
struct Program {
  explicit Program(pc::Machine& m) : machine(m), screen{m, {}}, files(m) {}

  pc::Machine& machine;
  screen::Screen screen;
  dosfiles::FileServices files;

  std::string fileName;  // 12 characters from the file selection; cut to the base name once open
  std::string baseName;
  int16_t nLayers = 0, nInputs = 0, nHidden = 0, nOutputs = 0;
  NumericArray weightsIH, weightsHO, relevance;
  std::vector<std::string> inputNames, outputNames;
  bool arraysExist = false;

  int16_t haveNames = 0;
  std::string currentLine, previousLine, lineBeforePrevious;  // the name reader's lines, kept across cycles

  std::string headerLine;
  int16_t outputChoice = 0;
  int16_t pageLength = 0;
  int16_t lineCount = 0;

  CodeLocation location;
};

// The units, for CodeLocation::unit.
namespace unit {
inline constexpr uint16_t kCycle = 0x1000;
inline constexpr uint16_t kWeightFile = 0x1200;
inline constexpr uint16_t kRelevance = 0x1300;
inline constexpr uint16_t kNames = 0x1400;
inline constexpr uint16_t kReport = 0x1500;
inline constexpr uint16_t kOutputControl = 0x1600;
inline constexpr uint16_t kFileSelection = 0x1700;
}  // namespace unit

}  // namespace rlx::evaluator
