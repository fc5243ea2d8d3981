#pragma once
#include <cstdint>

namespace rlx::evaluator {

// Where in the program a failure arose: unit (one per evaluator unit) and the step within it.
// Shown in the failure report as four and four hexadecimal digits.
struct CodeLocation {
  uint16_t unit = 0;
  uint16_t step = 0;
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
