/*
 * Keeps the last listing and reuses it while the stamp matches.
 */
#include "batch/directories.h"

namespace rlx::batch {

host::FileError SharedDirectory::List(host::DirectoryListing& listing) {
  host::DirectoryStamp now;
  if (listed_ && disk.Stamp(now) == host::FileError::None && now == stamp_) {
    listing = listing_;
    return host::FileError::None;
  }
  listed_ = false;
  // Stamped before the reading, so a change made meanwhile differs from the kept stamp next time.
  if (disk.Stamp(now) != host::FileError::None) return disk.List(listing);
  const host::FileError error = disk.List(listing);
  if (error == host::FileError::None) {
    listing_ = listing;
    stamp_ = now;
    listed_ = true;
  }
  return error;
}

}  // namespace rlx::batch
