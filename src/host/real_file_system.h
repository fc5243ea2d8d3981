#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/file_system.h"

namespace rlx::host {

// The host directory the program runs in (the current directory unless told otherwise).
//
// Listing: every entry but "." and ".." that is a regular file or a directory (following
// symbolic links); other kinds (pipes, sockets, devices, dangling links) are left out, since
// opening them could block or mean nothing to DOS. Names are shown and resolved as dos_names.h
// says. Only entries of this directory are ever opened: a name with a separator or a drive is
// PathNotFound, a name that resolves to nothing is FileNotFound, a directory is AccessDenied.
//
// CreateReplace writes a new hidden file beside the target, created exclusively, with the
// target's permission bits (0644 for a new name). Commit flushes it to the disk and renames it
// over the target; a file destroyed before that is removed and the target stays as it was. A
// read-only target (no write permission, or none of the write bits set) is AccessDenied, even
// for a user whom the host would let write. A new file gets the name as given, which must be a
// valid 8.3 name (PathNotFound otherwise).
class RealFileSystem : public FileSystem {
 public:
  explicit RealFileSystem(std::string directory = ".");

  FileError List(std::vector<DirEntry>& entries) override;
  FileError OpenRead(const std::string& dosName, std::unique_ptr<HostFile>& file) override;
  FileError CreateReplace(const std::string& dosName, std::unique_ptr<HostFile>& file) override;

  // From now on, reads throw HostShutdown once `endRequested` says that the run is to end: no
  // file, however large (a sparse file of NUL bytes reads for hours), keeps a run alive that a
  // signal or a closed terminal has ended.
  void EndReadsWhen(std::function<bool()> endRequested);

 private:
  std::string PathOf(const std::string& hostName) const;

  std::string directory_;
  std::function<bool()> endRequested_;
  unsigned temporaryCounter_ = 0;
};

}  // namespace rlx::host
