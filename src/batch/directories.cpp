#include "batch/directories.h"

namespace rlx::batch {

host::FileError SharedDirectory::List(host::DirectoryListing& listing) {
  host::DirectoryStamp now;
  if (listed_ && disk_.Stamp(now) == host::FileError::None && now == stamp_) {
    listing = listing_;
    return host::FileError::None;
  }
  listed_ = false;
  if (disk_.Stamp(now) != host::FileError::None) return disk_.List(listing);
  const host::FileError error = disk_.List(listing);
  if (error == host::FileError::None) {
    listing_ = listing;
    stamp_ = now;
    listed_ = true;
  }
  return error;
}

}  // namespace rlx::batch
