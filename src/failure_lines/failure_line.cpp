#include "failure_lines/failure_line.h"

#include <cstdio>

#include "failure_lines/failure_table.h"

namespace rlx::failure_lines {

std::string_view FailureMessage(int failureNumber) {
  for (const FailureEntry& entry : kFailureTable) {
    if (entry.number == failureNumber) return entry.message;
  }
  return "Unprintable error";
}

std::string FailureLine(int failureNumber, CodeLocation location) {
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", location.unit, location.step);
  return std::string(FailureMessage(failureNumber)) + " in " + "module " + "RLX     " + " at address " + address;
}

// As the emulated DOS passes each error on: the critical ones through the critical-error
// handler, which the program's handler fails, the others as DOS error codes.
int FailureOfHostError(host::FileError error) {
  using host::FileError;
  switch (error) {
    case FileError::None: return 0;
    case FileError::NotFound: return failure::kFileNotFound;
    case FileError::BadPath: return failure::kPathNotFound;
    case FileError::NoDescriptors: return failure::kTooManyFiles;
    case FileError::NotPermitted: return failure::kPathFileAccessError;
    case FileError::NoSpace: return failure::kDiskFull;
    case FileError::ReadOnlyMedium: return failure::kPermissionDenied;
    case FileError::NoMedium: return failure::kDiskNotReady;
    case FileError::ReadFailed: return failure::kDeviceIoError;
    case FileError::WriteFailed: return failure::kDeviceFault;
    case FileError::Busy: return failure::kPermissionDenied;
    case FileError::Failed: return failure::kDeviceIoError;
  }
  return failure::kDeviceIoError;
}

}  // namespace rlx::failure_lines
