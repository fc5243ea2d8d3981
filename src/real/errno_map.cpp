#include "real/errno_map.h"

#include <cerrno>

namespace rlx::host {
namespace {

struct ErrnoRow {
  int error;
  FileError reading;
  FileError writing;
};

// The one table from errno values to the host's file errors, for reading and for writing (EIO
// is a read or a write failure by direction). Any errno not listed is Failed.
constexpr ErrnoRow kTable[] = {
    {EROFS, FileError::ReadOnlyMedium, FileError::ReadOnlyMedium},
    {ENXIO, FileError::NoMedium, FileError::NoMedium},
    {ENOMEDIUM, FileError::NoMedium, FileError::NoMedium},
    {EMEDIUMTYPE, FileError::NoMedium, FileError::NoMedium},
    {ENODEV, FileError::NoMedium, FileError::NoMedium},
    {EIO, FileError::ReadFailed, FileError::WriteFailed},
    {ENOSPC, FileError::NoSpace, FileError::NoSpace},
    {EDQUOT, FileError::NoSpace, FileError::NoSpace},
    {EFBIG, FileError::NoSpace, FileError::NoSpace},
    {EACCES, FileError::NotPermitted, FileError::NotPermitted},
    {EPERM, FileError::NotPermitted, FileError::NotPermitted},
    {EISDIR, FileError::NotPermitted, FileError::NotPermitted},
    {ETXTBSY, FileError::NotPermitted, FileError::NotPermitted},
    {EEXIST, FileError::NotPermitted, FileError::NotPermitted},
    {ENOENT, FileError::NotFound, FileError::NotFound},
    {ENOTDIR, FileError::BadPath, FileError::BadPath},
    {ENAMETOOLONG, FileError::BadPath, FileError::BadPath},
    {ELOOP, FileError::BadPath, FileError::BadPath},
    {EMFILE, FileError::NoDescriptors, FileError::NoDescriptors},
    {ENFILE, FileError::NoDescriptors, FileError::NoDescriptors},
    {EBUSY, FileError::Busy, FileError::Busy},
    {EAGAIN, FileError::Busy, FileError::Busy},
#if EWOULDBLOCK != EAGAIN
    {EWOULDBLOCK, FileError::Busy, FileError::Busy},
#endif
};

}  // namespace

FileError FileErrorFromErrno(int error, IoDirection direction) {
  if (error == 0) return FileError::None;
  for (const ErrnoRow& row : kTable) {
    if (row.error == error) return direction == IoDirection::Reading ? row.reading : row.writing;
  }
  return FileError::Failed;
}

}  // namespace rlx::host
