#include "real/errno_map.h"

#include <cerrno>

namespace rlx::host {
namespace {

struct ErrnoRow {
  int error;
  FileError reading;
  FileError writing;
};

// The one table from errno values to what DOS knows, for reading and for writing: a read-only
// file system is write protect; a device or medium that is not there, drive not ready; EIO a read
// or write fault; no space or quota left, or a file too large, disk full; permissions and names of
// the wrong kind, access denied; a name that is not there, file not found; a path that cannot be
// walked, path not found; no descriptor left, too many files; a busy or locked file, sharing
// violation. Any errno not listed is general failure.
constexpr ErrnoRow kTable[] = {
    {EROFS, FileError::WriteProtect, FileError::WriteProtect},
    {ENXIO, FileError::DriveNotReady, FileError::DriveNotReady},
    {ENOMEDIUM, FileError::DriveNotReady, FileError::DriveNotReady},
    {EMEDIUMTYPE, FileError::DriveNotReady, FileError::DriveNotReady},
    {ENODEV, FileError::DriveNotReady, FileError::DriveNotReady},
    {EIO, FileError::ReadFault, FileError::WriteFault},
    {ENOSPC, FileError::DiskFull, FileError::DiskFull},
    {EDQUOT, FileError::DiskFull, FileError::DiskFull},
    {EFBIG, FileError::DiskFull, FileError::DiskFull},
    {EACCES, FileError::AccessDenied, FileError::AccessDenied},
    {EPERM, FileError::AccessDenied, FileError::AccessDenied},
    {EISDIR, FileError::AccessDenied, FileError::AccessDenied},
    {ETXTBSY, FileError::AccessDenied, FileError::AccessDenied},
    {EEXIST, FileError::AccessDenied, FileError::AccessDenied},
    {ENOENT, FileError::FileNotFound, FileError::FileNotFound},
    {ENOTDIR, FileError::PathNotFound, FileError::PathNotFound},
    {ENAMETOOLONG, FileError::PathNotFound, FileError::PathNotFound},
    {ELOOP, FileError::PathNotFound, FileError::PathNotFound},
    {EMFILE, FileError::TooManyFiles, FileError::TooManyFiles},
    {ENFILE, FileError::TooManyFiles, FileError::TooManyFiles},
    {EBUSY, FileError::SharingViolation, FileError::SharingViolation},
    {EAGAIN, FileError::SharingViolation, FileError::SharingViolation},
#if EWOULDBLOCK != EAGAIN
    {EWOULDBLOCK, FileError::SharingViolation, FileError::SharingViolation},
#endif
};

}  // namespace

FileError FileErrorFromErrno(int error, IoDirection direction) {
  if (error == 0) return FileError::None;
  for (const ErrnoRow& row : kTable) {
    if (row.error == error) return direction == IoDirection::Reading ? row.reading : row.writing;
  }
  return FileError::GeneralFailure;
}

}  // namespace rlx::host
