#pragma once
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/file_system.h"

namespace rlx::real {

// A host directory on disk (the current directory unless told otherwise).
//
// List reads the directory once and asks nothing of the names beyond what the directory itself
// tells (a stat only for entries whose kind it does not give, and for links). Status stats one
// name; its read-only flag comes from the mode bits as they apply to this process (access lists
// aside), so a listing costs one call per matching name. CreateReplace asks the system itself.
//
// CreateReplace writes a nameless file in the directory (O_TMPFILE), or where the file system has
// none a hidden file ".~rlxPID-N.tmp" created exclusively, with the target's permission bits
// (0644 for a new name). Commit writes it out, syncs it, gives it its hidden name, renames it over
// the target and syncs the directory; a named temporary therefore exists only for the moment
// between the link and the rename (or, without O_TMPFILE, while the file is written), and a file
// destroyed before its Commit leaves the target as it was. A hidden temporary left by a process
// that is gone is removed at the next CreateReplace in the directory after a List saw it. A
// read-only target (no write permission, or no write bit at all) is NotPermitted, even for a user
// whom the host would let write.
class RealFileSystem : public host::FileSystem {
 public:
  explicit RealFileSystem(std::string directory = ".");
  ~RealFileSystem() override;
  RealFileSystem(const RealFileSystem&) = delete;
  RealFileSystem& operator=(const RealFileSystem&) = delete;

  host::FileError Stamp(host::DirectoryStamp& stamp) override;
  host::FileError List(host::DirectoryListing& listing) override;
  host::FileError Status(std::string_view hostName, host::FileStatus& status) override;
  // Many names are asked for on several threads at once: a stat costs little but a path lookup
  // in the kernel, and a directory of fifty thousand matches would wait on them one by one.
  void StatusOfEach(std::span<const std::string_view> hostNames, std::span<host::FileStatus> statuses,
                    std::span<host::FileError> errors) override;
  host::FileError OpenRead(std::string_view hostName, std::unique_ptr<host::HostFile>& file) override;
  host::FileError CreateReplace(std::string_view hostName, std::unique_ptr<host::HostFile>& file) override;

  // From now on, reads throw HostShutdown once `endRequested` says that the run is to end: no
  // file, however large (a sparse file of NUL bytes reads for hours), keeps a run alive that a
  // signal or a closed terminal has ended.
  void EndReadsWhen(std::function<bool()> endRequested);

 private:
  std::string PathOf(std::string_view hostName) const;
  void RemoveStaleTemporaries();
  bool WritableByThisProcess(const struct stat& status) const;

  std::string directory_;
  std::function<bool()> endRequested_;
  unsigned temporaryCounter_ = 0;
  std::vector<std::string> staleCandidates_;  // our temporaries seen by the latest List
  int directoryFd_ = -1;                      // the directory the latest List read
  bool directoryReadOnly_ = false;            // on a file system mounted read-only
  uid_t user_;                                // this process's effective user, asked once
};

// The hidden name of a temporary report of process `pid`; and the pid in such a name (0: not one).
std::string TemporaryName(long pid, unsigned number);
long TemporaryOwner(std::string_view hostName);

}  // namespace rlx::real
