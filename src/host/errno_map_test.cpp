/*
 * Checks the errno table that the file system code relies on, by putting each listed errno through
 * FileErrorFromErrno twice, once as a read failure and once as a write failure. Of the listed
 * values, EIO alone depends on the direction: it is a ReadFault when reading and a WriteFault when
 * writing. Zero has to map to None, because the directory reader passes a cleared errno through
 * the same function.
 */
#include "host/errno_map.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace rlx::host {
namespace {

TEST(ErrnoMapTest, MapsEachErrnoInItsDirection) {
  const struct {
    int error;
    FileError reading;
    FileError writing;
  } kCases[] = {
      {0, FileError::None, FileError::None},
      {EROFS, FileError::WriteProtect, FileError::WriteProtect},
      {ENXIO, FileError::DriveNotReady, FileError::DriveNotReady},
      {ENOMEDIUM, FileError::DriveNotReady, FileError::DriveNotReady},
      {ENODEV, FileError::DriveNotReady, FileError::DriveNotReady},
      {EIO, FileError::ReadFault, FileError::WriteFault},
      {ENOSPC, FileError::DiskFull, FileError::DiskFull},
      {EDQUOT, FileError::DiskFull, FileError::DiskFull},
      {EFBIG, FileError::DiskFull, FileError::DiskFull},
      {EACCES, FileError::AccessDenied, FileError::AccessDenied},
      {EPERM, FileError::AccessDenied, FileError::AccessDenied},
      {EISDIR, FileError::AccessDenied, FileError::AccessDenied},
      {ENOENT, FileError::FileNotFound, FileError::FileNotFound},
      {ENOTDIR, FileError::PathNotFound, FileError::PathNotFound},
      {EMFILE, FileError::TooManyFiles, FileError::TooManyFiles},
      {ENFILE, FileError::TooManyFiles, FileError::TooManyFiles},
      {EBUSY, FileError::SharingViolation, FileError::SharingViolation},
      {EAGAIN, FileError::SharingViolation, FileError::SharingViolation},
      {ENOMEM, FileError::GeneralFailure, FileError::GeneralFailure},
      {EPROTO, FileError::GeneralFailure, FileError::GeneralFailure},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed errno
  // number tells which row failed.
  for (const auto& c : kCases) {
    EXPECT_EQ(FileErrorFromErrno(c.error, IoDirection::Reading), c.reading) << c.error;
    EXPECT_EQ(FileErrorFromErrno(c.error, IoDirection::Writing), c.writing) << c.error;
  }
}

}  // namespace
}  // namespace rlx::host
