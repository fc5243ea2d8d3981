#pragma once
#include "host/file_system.h"

namespace rlx::real {

// Whether the failing operation was reading or writing; it decides what EIO means.
enum class IoDirection { Reading, Writing };

// The host's file error for an errno value, from the one table in errno_map.cpp. 0 gives None.
host::FileError FileErrorFromErrno(int error, IoDirection direction);

}  // namespace rlx::real
