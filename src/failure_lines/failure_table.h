#pragma once
#include <array>
#include <string_view>

namespace rlx::failure_lines {

// Every failure the program can end with, one row each (both the program and the native outputs
// word their failures from it): the name raisers use, the number
// RuntimeFailure carries, and the message the failure report shows. Numbers are unique.
#define RLX_FAILURES(ROW)                                         \
  ROW(kIllegalFunctionCall, 5, "Illegal function call")           \
  ROW(kOverflow, 6, "Overflow")                                   \
  ROW(kOutOfMemory, 7, "Out of memory")                           \
  ROW(kSubscriptOutOfRange, 9, "Subscript out of range")          \
  ROW(kOutOfStringSpace, 14, "Out of string space")               \
  ROW(kDeviceTimeout, 24, "Device timeout")                       \
  ROW(kDeviceFault, 25, "Device fault")                           \
  ROW(kOutOfPaper, 27, "Out of paper")                            \
  ROW(kBadFileNumber, 52, "Bad file number")                      \
  ROW(kFileNotFound, 53, "File not found")                        \
  ROW(kBadFileMode, 54, "Bad file mode")                          \
  ROW(kFileAlreadyOpen, 55, "File already open")                  \
  ROW(kDeviceIoError, 57, "Device I/O error")                     \
  ROW(kDiskFull, 61, "Disk full")                                 \
  ROW(kInputPastEnd, 62, "Input past end of file")                \
  ROW(kTooManyFiles, 67, "Too many files")                        \
  ROW(kDeviceUnavailable, 68, "Device unavailable")               \
  ROW(kPermissionDenied, 70, "Permission denied")                 \
  ROW(kDiskNotReady, 71, "Disk not ready")                        \
  ROW(kDiskMediaError, 72, "Disk-media error")                    \
  ROW(kPathFileAccessError, 75, "Path/File access error")         \
  ROW(kPathNotFound, 76, "Path not found")

namespace failure {
#define RLX_FAILURE_NAME(name, number, message) inline constexpr int name = number;
RLX_FAILURES(RLX_FAILURE_NAME)
#undef RLX_FAILURE_NAME
}  // namespace failure

struct FailureEntry {
  int number;
  std::string_view message;
};

inline constexpr std::array kFailureTable{
#define RLX_FAILURE_ENTRY(name, number, message) FailureEntry{number, message},
    RLX_FAILURES(RLX_FAILURE_ENTRY)
#undef RLX_FAILURE_ENTRY
};

#undef RLX_FAILURES

}  // namespace rlx::failure_lines
