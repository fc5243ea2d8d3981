#pragma once
#include <string>

namespace rlx::batch {

// Writes `bytes` into the host file `path` so that it appears whole or not at all: a new file
// beside it, flushed to the disk, then renamed over it (keeping its permission bits). For the
// names DOS cannot hold (".json"). Empty on success, else why it failed; the old file stays.
std::string ReplaceHostFile(const std::string& path, const std::string& bytes);

}  // namespace rlx::batch
