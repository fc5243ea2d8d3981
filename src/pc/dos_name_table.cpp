#include "pc/dos_name_table.h"

#include <algorithm>

#include "pc/dos_names.h"

namespace rlx::pc {
namespace {

constexpr uint32_t kNone = UINT32_MAX;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// FNV-1a, over the bytes as they are or with ASCII letters folded to upper case.
uint64_t Hash(std::string_view text, bool fold) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    hash ^= static_cast<uint8_t>(fold ? Upper(c) : c);
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

// Text that lives as long as the table, in blocks that never move; a place in it is the block's
// number and the offset in the block.
struct DosNameTable::Arena {
  static constexpr size_t kBlock = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks;
  size_t used = kBlock;

  uint32_t Keep(std::string_view text) {  // text of at most 255 bytes
    if (used + text.size() > kBlock) {
      blocks.push_back(std::make_unique<char[]>(kBlock));
      used = 0;
    }
    std::copy(text.begin(), text.end(), blocks.back().get() + used);
    const auto at = static_cast<uint32_t>((blocks.size() - 1) << 16 | used);
    used += text.size();
    return at;
  }

  std::string_view View(uint32_t at, uint8_t length) const { return {blocks[at >> 16].get() + (at & 0xFFFF), length}; }
};

// Open addressing over positions in one of the table's vectors, kept at most half full. A slot
// holds position + 1 (0 when empty) and the upper half of the hash, so that a probe compares text
// only when the hashes agree.
class DosNameTable::Index {
 public:
  template <typename Matches>
  std::optional<uint32_t> Find(uint64_t hash, Matches matches) const {
    if (slots_.empty()) return std::nullopt;
    hash = Mix(hash);
    const size_t mask = slots_.size() - 1;
    const auto tag = static_cast<uint32_t>(hash >> 32);
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot slot = slots_[at];
      if (slot.position == 0) return std::nullopt;
      if (slot.tag == tag && matches(slot.position - 1)) return slot.position - 1;
    }
  }

  template <typename HashOf>
  void Reserve(size_t count, HashOf hashOf) {
    while ((used_ + count) * 2 > slots_.size()) Grow(hashOf);
  }

  template <typename HashOf>
  void Insert(uint64_t hash, uint32_t position, HashOf hashOf) {
    if ((used_ + 1) * 2 > slots_.size()) Grow(hashOf);
    Place(Mix(hash), position);
    ++used_;
  }

 private:
  struct Slot {
    uint32_t position = 0;
    uint32_t tag = 0;
  };

  static uint64_t Mix(uint64_t hash) {
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash;
  }

  void Place(uint64_t mixed, uint32_t position) {
    const size_t mask = slots_.size() - 1;
    size_t at = mixed & mask;
    while (slots_[at].position != 0) at = (at + 1) & mask;
    slots_[at] = Slot{position + 1, static_cast<uint32_t>(mixed >> 32)};
  }

  template <typename HashOf>
  void Grow(HashOf hashOf) {
    std::vector<Slot> old(std::max<size_t>(16, slots_.size() * 2));
    old.swap(slots_);
    for (const Slot slot : old) {
      if (slot.position != 0) Place(Mix(hashOf(slot.position - 1)), slot.position - 1);
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

DosNameTable::DosNameTable()
    : arena_(std::make_unique<Arena>()), byHost_(std::make_unique<Index>()), byDos_(std::make_unique<Index>()),
      byAlias_(std::make_unique<Index>()), byOwner_(std::make_unique<Index>()) {}
DosNameTable::~DosNameTable() = default;

std::string_view DosNameTable::HostOf(const Name& name) const { return arena_->View(name.host, name.hostLength); }
std::string_view DosNameTable::KeyOf(const Name& name) const { return arena_->View(name.dosKey, name.dosKeyLength); }
std::string_view DosNameTable::AliasOf(const AliasBase& base) const {
  return arena_->View(base.alias, base.aliasLength);
}
std::string_view DosNameTable::OwnerOf(const AliasBase& base) const {
  return arena_->View(base.owner, base.ownerLength);
}

std::optional<uint32_t> DosNameTable::FindName(std::string_view hostName) const {
  return byHost_->Find(Hash(hostName, false), [&](uint32_t at) { return HostOf(names_[at]) == hostName; });
}

std::optional<uint32_t> DosNameTable::FindDos(std::string_view dosName) const {
  return byDos_->Find(Hash(dosName, true), [&](uint32_t at) { return SameDosName(KeyOf(names_[at]), dosName); });
}

std::optional<uint32_t> DosNameTable::FindAlias(std::string_view aliasBase) const {
  return byAlias_->Find(Hash(aliasBase, true),
                        [&](uint32_t at) { return SameDosName(AliasOf(aliasBases_[at]), aliasBase); });
}

std::optional<uint32_t> DosNameTable::FindOwner(std::string_view hostBase) const {
  return byOwner_->Find(Hash(hostBase, true),
                        [&](uint32_t at) { return SameDosName(OwnerOf(aliasBases_[at]), hostBase); });
}

void DosNameTable::ReserveBase(std::string_view hostBase) { reserved_.insert(UpperCase(hostBase)); }

std::optional<std::string> DosNameTable::NewAliasCandidate(std::string_view hostBase) {
  const std::string prefix = AliasPrefix(hostBase);
  uint32_t& next = nextNumber_.try_emplace(prefix, 1).first->second;
  for (;; ++next) {
    const std::string suffix = "~" + std::to_string(next);
    if (suffix.size() >= 8) return std::nullopt;  // ten million aliases of one prefix: no more
    std::string candidate = prefix.substr(0, 8 - suffix.size()) + suffix;
    if (FindAlias(candidate) || reserved_.contains(candidate)) continue;
    ++next;
    return candidate;
  }
}

// newAliasBaseOf: the owner's last alias base (kNone when it has none yet) when the name's DOS
// base is a new alias base; nullopt otherwise.
std::string_view DosNameTable::Record(std::string_view hostName, std::string_view dosName, bool kept,
                                      std::optional<uint32_t> newAliasBaseOf) {
  const uint32_t host = arena_->Keep(hostName);
  const std::string upper = UpperCase(dosName);
  const uint32_t key = kept && upper == hostName ? host : arena_->Keep(upper);
  const auto at = static_cast<uint32_t>(names_.size());
  names_.push_back(Name{host, key, static_cast<uint8_t>(hostName.size()), static_cast<uint8_t>(upper.size()), kept});
  byHost_->Insert(Hash(hostName, false), at, [&](uint32_t i) { return Hash(HostOf(names_[i]), false); });
  byDos_->Insert(Hash(upper, true), at, [&](uint32_t i) { return Hash(KeyOf(names_[i]), true); });
  if (newAliasBaseOf) {
    const auto aliasLength = static_cast<uint8_t>(std::min(upper.find('.'), upper.size()));
    const auto ownerLength = static_cast<uint8_t>(SplitHostName(hostName).base.size());
    const auto base = static_cast<uint32_t>(aliasBases_.size());
    aliasBases_.push_back(AliasBase{key, host, kNone, aliasLength, ownerLength});
    byAlias_->Insert(Hash(AliasOf(aliasBases_[base]), true), base,
                     [&](uint32_t i) { return Hash(AliasOf(aliasBases_[i]), true); });
    if (*newAliasBaseOf == kNone) {
      byOwner_->Insert(Hash(OwnerOf(aliasBases_[base]), true), base,
                       [&](uint32_t i) { return Hash(OwnerOf(aliasBases_[i]), true); });
    } else {
      aliasBases_[*newAliasBaseOf].nextOfOwner = base;
    }
  }
  return Shown(names_[at]);
}

std::string_view DosNameTable::Assign(std::string_view hostName) {
  if (const auto known = FindName(hostName)) return Shown(names_[*known]);
  if (!CanHaveDosName(hostName)) return {};
  const HostNameParts parts = SplitHostName(hostName);
  if (parts.base.find('~') != std::string_view::npos) ReserveBase(parts.base);
  if (KeepsItsName(hostName) && !FindDos(hostName) && !FindAlias(parts.base)) {
    return Record(hostName, hostName, true, std::nullopt);
  }
  const std::string extension = AliasExtension(parts.extension);
  auto withExtension = [&](std::string_view aliasBase) {
    return extension.empty() ? std::string(aliasBase) : std::string(aliasBase) + "." + extension;
  };
  uint32_t last = kNone;
  if (const auto first = FindOwner(parts.base)) {
    for (uint32_t base = *first; base != kNone; base = aliasBases_[base].nextOfOwner) {
      const std::string candidate = withExtension(AliasOf(aliasBases_[base]));
      if (!FindDos(candidate)) return Record(hostName, candidate, false, std::nullopt);
      last = base;
    }
  }
  const std::optional<std::string> aliasBase = NewAliasCandidate(parts.base);
  if (!aliasBase) return {};
  return Record(hostName, withExtension(*aliasBase), false, last);
}

void DosNameTable::AssignAll(std::vector<std::string_view> hostNames) {
  const auto kept = std::partition(hostNames.begin(), hostNames.end(), KeepsItsName);
  std::sort(hostNames.begin(), kept);
  std::sort(kept, hostNames.end());
  names_.reserve(names_.size() + hostNames.size());
  aliasBases_.reserve(aliasBases_.size() + static_cast<size_t>(hostNames.end() - kept));
  byHost_->Reserve(hostNames.size(), [&](uint32_t i) { return Hash(HostOf(names_[i]), false); });
  byDos_->Reserve(hostNames.size(), [&](uint32_t i) { return Hash(KeyOf(names_[i]), true); });
  // Names that keep their own need no alias base; the others mostly get one each.
  const auto aliased = static_cast<size_t>(hostNames.end() - kept);
  byAlias_->Reserve(aliased, [&](uint32_t i) { return Hash(AliasOf(aliasBases_[i]), true); });
  byOwner_->Reserve(aliased, [&](uint32_t i) { return Hash(OwnerOf(aliasBases_[i]), true); });
  for (const std::string_view name : hostNames) Assign(name);
}

std::string_view DosNameTable::DosNameOf(std::string_view hostName) const {
  const auto found = FindName(hostName);
  return found ? Shown(names_[*found]) : std::string_view{};
}

std::optional<std::string_view> DosNameTable::HostNameOf(std::string_view dosName) const {
  const auto found = FindDos(dosName);
  if (!found) return std::nullopt;
  return HostOf(names_[*found]);
}

std::optional<std::string_view> DosNameTable::AliasOwner(std::string_view dosBase) const {
  const auto found = FindAlias(dosBase);
  if (!found) return std::nullopt;
  return OwnerOf(aliasBases_[*found]);
}

}  // namespace rlx::pc
