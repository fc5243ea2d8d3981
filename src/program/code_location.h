#pragma once
#include <cstdint>

#include "failure_lines/failure_line.h"

namespace rlx::program {

// Where in the program a failure arose: unit (one per unit of the program) and the step within it.
using CodeLocation = failure_lines::CodeLocation;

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

}  // namespace rlx::program
