#include <limits>

#include "host/file_system.h"

namespace rlx::host {

void DirectoryListing::Clear() {
  names_.clear();
  entries_.clear();
}

void DirectoryListing::Add(std::string_view name, bool directory) {
  // Host names are at most 255 bytes; a listing beyond 4 GiB of names is cut short.
  if (name.size() > std::numeric_limits<uint16_t>::max() ||
      names_.size() + name.size() > std::numeric_limits<uint32_t>::max()) {
    return;
  }
  entries_.push_back(Entry{static_cast<uint32_t>(names_.size()), static_cast<uint16_t>(name.size()), directory});
  names_.append(name);
}

std::string_view DirectoryListing::Name(size_t index) const {
  const Entry& entry = entries_[index];
  return std::string_view(names_).substr(entry.offset, entry.length);
}

}  // namespace rlx::host
