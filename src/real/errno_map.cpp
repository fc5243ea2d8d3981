#include "real/errno_map.h"

#include <cerrno>

namespace rlx::real {
namespace {

struct ErrnoRow {
  int error;
  host::FileError reading;
  host::FileError writing;
};

// The one table from errno values to the host's file errors, for reading and for writing (EIO
// is a read or a write failure by direction). Any errno not listed is Failed.
constexpr ErrnoRow kTable[] = {
    {EROFS, host::FileError::ReadOnlyMedium, host::FileError::ReadOnlyMedium},
    {ENXIO, host::FileError::NoMedium, host::FileError::NoMedium},
    {ENOMEDIUM, host::FileError::NoMedium, host::FileError::NoMedium},
    {EMEDIUMTYPE, host::FileError::NoMedium, host::FileError::NoMedium},
    {ENODEV, host::FileError::NoMedium, host::FileError::NoMedium},
    {EIO, host::FileError::ReadFailed, host::FileError::WriteFailed},
    {ENOSPC, host::FileError::NoSpace, host::FileError::NoSpace},
    {EDQUOT, host::FileError::NoSpace, host::FileError::NoSpace},
    {EFBIG, host::FileError::NoSpace, host::FileError::NoSpace},
    {EACCES, host::FileError::NotPermitted, host::FileError::NotPermitted},
    {EPERM, host::FileError::NotPermitted, host::FileError::NotPermitted},
    {EISDIR, host::FileError::NotPermitted, host::FileError::NotPermitted},
    {ETXTBSY, host::FileError::NotPermitted, host::FileError::NotPermitted},
    {EEXIST, host::FileError::NotPermitted, host::FileError::NotPermitted},
    {ENOENT, host::FileError::NotFound, host::FileError::NotFound},
    {ENOTDIR, host::FileError::BadPath, host::FileError::BadPath},
    {ENAMETOOLONG, host::FileError::BadPath, host::FileError::BadPath},
    {ELOOP, host::FileError::BadPath, host::FileError::BadPath},
    {EMFILE, host::FileError::NoDescriptors, host::FileError::NoDescriptors},
    {ENFILE, host::FileError::NoDescriptors, host::FileError::NoDescriptors},
    {EBUSY, host::FileError::Busy, host::FileError::Busy},
    {EAGAIN, host::FileError::Busy, host::FileError::Busy},
#if EWOULDBLOCK != EAGAIN
    {EWOULDBLOCK, host::FileError::Busy, host::FileError::Busy},
#endif
};

}  // namespace

host::FileError FileErrorFromErrno(int error, IoDirection direction) {
  if (error == 0) return host::FileError::None;
  for (const ErrnoRow& row : kTable) {
    if (row.error == error) return direction == IoDirection::Reading ? row.reading : row.writing;
  }
  return host::FileError::Failed;
}

}  // namespace rlx::real
