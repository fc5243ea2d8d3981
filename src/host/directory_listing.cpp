#include "host/file_system.h"

namespace rlx::host {

namespace {
constexpr size_t kBlock = 65536;
}  // namespace

void DirectoryListing::Clear() {
  blocks_.clear();
  entries_.clear();
}

void DirectoryListing::Add(std::string_view name, bool directory) {
  // Host names are at most 255 bytes; a listing beyond 4 GiB of names is cut short.
  if (name.size() > 4096) return;
  if (blocks_.empty() || blocks_.back().size() + name.size() > kBlock) {
    if (blocks_.size() == kBlock) return;
    blocks_.emplace_back().reserve(kBlock);
  }
  std::string& block = blocks_.back();
  const auto at = static_cast<uint32_t>((blocks_.size() - 1) << 16 | block.size());
  entries_.push_back(Entry{at, static_cast<uint16_t>(name.size()), directory});
  block.append(name);
}

std::string_view DirectoryListing::Name(size_t index) const {
  const Entry& entry = entries_[index];
  return std::string_view(blocks_[entry.at >> 16]).substr(entry.at & 0xFFFF, entry.length);
}

}  // namespace rlx::host
