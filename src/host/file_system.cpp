/*
 * Sorts file errors into critical ones and ordinary ones. DiskFull counts as ordinary although
 * WriteFault is critical.
 */
#include "host/file_system.h"

namespace rlx::host {

bool IsCriticalError(FileError error) {
  switch (error) {
    case FileError::WriteProtect:
    case FileError::DriveNotReady:
    case FileError::ReadFault:
    case FileError::WriteFault:
    case FileError::SharingViolation:
    case FileError::GeneralFailure:
      return true;
    case FileError::None:
    case FileError::FileNotFound:
    case FileError::PathNotFound:
    case FileError::TooManyFiles:
    case FileError::AccessDenied:
    case FileError::DiskFull:
      return false;
  }
  // Reached only by a value outside the listed enumerators, which counts as critical.
  return true;
}

}  // namespace rlx::host
