#include "evaluator/failure_messages.h"

#include <array>
#include <utility>

namespace rlx::evaluator {

std::string_view FailureMessage(int failureNumber) {
  static constexpr std::array<std::pair<int, std::string_view>, 19> kMessages{{
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {9, "Subscript out of range"},
      {14, "Out of string space"},
      {24, "Device timeout"},
      {25, "Device fault"},
      {27, "Out of paper"},
      {53, "File not found"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  }};
  for (const auto& [number, message] : kMessages) {
    if (number == failureNumber) return message;
  }
  return "Unprintable error";
}

}  // namespace rlx::evaluator
