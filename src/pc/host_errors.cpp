#include "pc/host_errors.h"

namespace rlx::pc {

std::optional<CriticalCode> CriticalCodeOf(host::FileError error) {
  using host::FileError;
  switch (error) {
    case FileError::WriteProtect: return CriticalCode::WriteProtect;
    case FileError::DriveNotReady: return CriticalCode::DriveNotReady;
    case FileError::ReadFault: return CriticalCode::ReadFault;
    case FileError::WriteFault: return CriticalCode::WriteFault;
    case FileError::SharingViolation: return CriticalCode::SharingViolation;
    case FileError::GeneralFailure: return CriticalCode::GeneralFailure;
    case FileError::None:
    case FileError::FileNotFound:
    case FileError::PathNotFound:
    case FileError::TooManyFiles:
    case FileError::AccessDenied:
    case FileError::DiskFull:
      return std::nullopt;
  }
  return CriticalCode::GeneralFailure;
}

uint16_t DosErrorOf(host::FileError error) {
  using host::FileError;
  switch (error) {
    case FileError::FileNotFound: return doserr::kFileNotFound;
    case FileError::PathNotFound: return doserr::kPathNotFound;
    case FileError::TooManyFiles: return doserr::kTooManyFiles;
    case FileError::AccessDenied: return doserr::kAccessDenied;
    case FileError::DiskFull: return doserr::kDiskFull;
    default: return doserr::kFailOnInt24;  // a critical error the handler answered with Fail
  }
}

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
