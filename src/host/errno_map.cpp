/*
 * Translates an errno value into the file error DOS would report, by searching one table from the
 * top. Each row holds an answer for reading and one for writing, and the direction picks between
 * them.
 */
#include "host/errno_map.h"

#include <cerrno>

namespace rlx::host {
namespace {

struct ErrnoRow {
  int error;
  FileError reading;
  FileError writing;
};

// Only EIO differs between the two columns: a read fault when reading, a write fault when writing.
// The first matching row wins, so a second row for the same value would have no effect.
// EWOULDBLOCK has a row of its own only where its value differs from EAGAIN.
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
  // Zero has no row, so without this test success would come out as a general failure.
  if (error == 0) return FileError::None;
  for (const ErrnoRow& row : kTable) {
    if (row.error == error) return direction == IoDirection::Reading ? row.reading : row.writing;
  }
  return FileError::GeneralFailure;
}

}  // namespace rlx::host
