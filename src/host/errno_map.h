#pragma once
#include "host/file_system.h"

namespace rlx::host {

// Whether the failing operation was reading or writing; it decides what EIO means.
enum class IoDirection { Reading, Writing };

// The one table from errno values to what DOS knows: EROFS write protect; ENXIO, ENOMEDIUM,
// ENODEV drive not ready; EIO read or write fault; ENOSPC disk full; EACCES access denied;
// ENOENT file not found; ENOTDIR path not found; EMFILE too many files; anything unlisted
// general failure. 0 gives None.
FileError FileErrorFromErrno(int error, IoDirection direction);

}  // namespace rlx::host
