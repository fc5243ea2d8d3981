/*
 * Sorts host failures into those that go to the critical error handler and those returned as plain
 * DOS errors. For a file error, CriticalCodeOf is asked first; DosErrorOf serves when it gives
 * nullopt, or when the handler answered Fail. Printer failures skip that choice and always become
 * a critical error.
 */
#include "pc/host_errors.h"

namespace rlx::pc {

std::optional<CriticalCode> CriticalCodeOf(host::FileError error) {
  using host::FileError;
  switch (error) {
    case FileError::ReadOnlyMedium: return CriticalCode::WriteProtect;
    case FileError::NoMedium: return CriticalCode::DriveNotReady;
    case FileError::ReadFailed: return CriticalCode::ReadFault;
    case FileError::WriteFailed: return CriticalCode::WriteFault;
    case FileError::Busy: return CriticalCode::SharingViolation;
    case FileError::Failed: return CriticalCode::GeneralFailure;
    // None stands here because success is not critical, so nullopt alone does not tell a caller
    // that something failed.
    case FileError::None:
    case FileError::NotFound:
    case FileError::BadPath:
    case FileError::NoDescriptors:
    case FileError::NotPermitted:
    case FileError::NoSpace:
      return std::nullopt;
  }
  return CriticalCode::GeneralFailure;
}

uint16_t DosErrorOf(host::FileError error) {
  using host::FileError;
  switch (error) {
    case FileError::NotFound: return doserr::kFileNotFound;
    case FileError::BadPath: return doserr::kPathNotFound;
    case FileError::NoDescriptors: return doserr::kTooManyFiles;
    case FileError::NotPermitted: return doserr::kAccessDenied;
    case FileError::NoSpace: return doserr::kDiskFull;
    // None lands here too, so success must be sorted out before the call.
    default: return doserr::kFailOnInt24;  // a critical error the handler answered with Fail
  }
}

// Meant for failures only: Ok would come out as a general failure like IoError.
CriticalError PrinterCriticalError(host::PrinterStatus status) {
  CriticalCode code = CriticalCode::GeneralFailure;
  switch (status) {
    case host::PrinterStatus::NotReady: code = CriticalCode::DriveNotReady; break;
    case host::PrinterStatus::WriteFault: code = CriticalCode::WriteFault; break;
    case host::PrinterStatus::OutOfPaper: code = CriticalCode::OutOfPaper; break;
    case host::PrinterStatus::Unavailable: code = CriticalCode::UnknownUnit; break;
    case host::PrinterStatus::IoError:
    case host::PrinterStatus::Ok: code = CriticalCode::GeneralFailure; break;
  }
  return CriticalError{code, true, true};
}

}  // namespace rlx::pc
