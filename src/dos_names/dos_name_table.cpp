#include "dos_names/dos_name_table.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dos_names/dos_names.h"

namespace rlx::dos_names {
namespace {

constexpr uint32_t kNone = UINT32_MAX;

// Each byte of w that is an ASCII lower-case letter made upper case, eight at a time; bytes from
// 80h up stay as they are.
uint64_t FoldCase(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const uint64_t low = w & ~kHigh;
  const uint64_t fromA = low + kOnes * (0x80 - 'a');     // high bit set where low >= 'a'
  const uint64_t pastZ = low + kOnes * (0x80 - 'z' - 1);  // high bit set where low > 'z'
  const uint64_t lower = fromA & ~pastZ & ~w & kHigh;
  return w - (lower >> 2);  // 80h >> 2 is the 20h between the cases
}

uint64_t HashOn(uint64_t hash, std::string_view text) {
  auto step = [&](uint64_t word) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 29;
  };
  for (; text.size() >= 8; text.remove_prefix(8)) {
    uint64_t word;
    std::memcpy(&word, text.data(), 8);
    step(FoldCase(word));
  }
  if (!text.empty()) {
    uint64_t word = 0;
    std::memcpy(&word, text.data(), text.size());
    step(FoldCase(word) ^ ~uint64_t{text.size()});  // the length: zero bytes are no padding
  }
  return hash;
}

// Not a member of the index: g++ 12 took a member that did nothing but prefetch for a call
// without effect, and dropped it.
void Prefetch(const void* address) {
  if (address != nullptr) __builtin_prefetch(address);
}

constexpr uint64_t kHashSeed = 14695981039346656037ull;
constexpr size_t kPrefetchAhead = 8;  // names

// The next eight bytes of name from `from` on, the first the most significant, zero past its end:
// keys of this kind order as the names do, as long as the names agree before `from`.
uint64_t SortHead(std::string_view name, size_t from) {
  uint64_t head = 0;
  for (size_t i = from; i < from + 8; ++i) head = head << 8 | (i < name.size() ? static_cast<uint8_t>(name[i]) : 0u);
  return head;
}

// The alias base of this number under prefix; empty past the numbers eight characters hold.
std::string AliasCandidate(const std::string& prefix, uint32_t number) {
  const std::string suffix = "~" + std::to_string(number);
  if (suffix.size() >= 8) return {};  // ten million aliases of one prefix: no more
  return prefix.substr(0, 8 - suffix.size()) + suffix;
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

  // The slot a search for hash starts at, to be brought into the cache for a search a little
  // later; nullptr when there are none.
  const void* FirstSlot(uint64_t hash) const {
    return slots_.empty() ? nullptr : &slots_[Mix(hash) & (slots_.size() - 1)];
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

DosNameTable::Hashes DosNameTable::HashesOf(std::string_view name) {
  const size_t point = name.rfind('.');
  const uint64_t base = HashOn(kHashSeed, name.substr(0, point));
  return Hashes{base, point == std::string_view::npos ? base : HashOn(base, name.substr(point))};
}

uint64_t DosNameTable::HashOf(std::string_view text) { return HashOn(kHashSeed, text); }

std::optional<uint32_t> DosNameTable::FindName(std::string_view hostName, uint64_t hash) const {
  return byHost_->Find(hash, [&](uint32_t at) { return HostOf(names_[at]) == hostName; });
}

std::optional<uint32_t> DosNameTable::FindDos(std::string_view dosName, uint64_t hash) const {
  return byDos_->Find(hash, [&](uint32_t at) { return SameDosName(KeyOf(names_[at]), dosName); });
}

std::optional<uint32_t> DosNameTable::FindAlias(std::string_view aliasBase, uint64_t hash) const {
  return byAlias_->Find(hash, [&](uint32_t at) { return SameDosName(AliasOf(aliasBases_[at]), aliasBase); });
}

std::optional<uint32_t> DosNameTable::FindOwner(std::string_view hostBase, uint64_t hash) const {
  return byOwner_->Find(hash, [&](uint32_t at) { return SameDosName(OwnerOf(aliasBases_[at]), hostBase); });
}

void DosNameTable::ReserveBase(std::string_view hostBase) { reserved_.insert(UpperCase(hostBase)); }

std::optional<std::string> DosNameTable::NewAliasCandidate(std::string_view hostBase, std::string_view extension,
                                                           uint64_t& hash) {
  const std::string prefix = AliasPrefix(hostBase);
  if (lastNext_ == nullptr || prefix != lastPrefix_) {  // names of one prefix mostly come together
    lastNext_ = &nextNumber_.try_emplace(prefix, 1).first->second;
    lastPrefix_ = prefix;
  }
  uint32_t& next = *lastNext_;
  for (;; ++next) {
    std::string candidate = AliasCandidate(prefix, next);
    if (candidate.empty()) return std::nullopt;
    hash = HashOf(candidate);
    if (FindAlias(candidate, hash) || (!reserved_.empty() && reserved_.contains(candidate))) continue;
    ++next;
    // A directory's names of one prefix mostly come one after the other, each with a new base:
    // the slots the alias a few names on will want are fetched now.
    const std::string ahead = AliasCandidate(prefix, next + static_cast<uint32_t>(kPrefetchAhead));
    if (!ahead.empty()) {
      const uint64_t aheadHash = HashOf(ahead);
      Prefetch(byAlias_->FirstSlot(aheadHash));
      Prefetch(byDos_->FirstSlot(extension.empty() ? aheadHash : HashOn(aheadHash, "." + std::string(extension))));
    }
    return candidate;
  }
}

// newAliasBaseOf: the owner's last alias base (kNone when it has none yet) when the name's DOS
// base is a new alias base; nullopt otherwise. hostHashes and dosHashes: HashesOf each name.
uint32_t DosNameTable::Record(std::string_view hostName, std::string_view dosName, bool kept,
                              std::optional<uint32_t> newAliasBaseOf, const Hashes& hostHashes,
                              const Hashes& dosHashes) {
  const uint32_t host = arena_->Keep(hostName);
  const std::string upper = UpperCase(dosName);
  const uint32_t key = kept && upper == hostName ? host : arena_->Keep(upper);
  const auto at = static_cast<uint32_t>(names_.size());
  names_.push_back(Name{host, key, static_cast<uint8_t>(hostName.size()), static_cast<uint8_t>(upper.size()), kept});
  byHost_->Insert(hostHashes.whole, at, [&](uint32_t i) { return HashesOf(HostOf(names_[i])).whole; });
  byDos_->Insert(dosHashes.whole, at, [&](uint32_t i) { return HashesOf(KeyOf(names_[i])).whole; });
  if (newAliasBaseOf) {
    const auto aliasLength = static_cast<uint8_t>(std::min(upper.find('.'), upper.size()));
    const auto ownerLength = static_cast<uint8_t>(SplitHostName(hostName).base.size());
    const auto base = static_cast<uint32_t>(aliasBases_.size());
    aliasBases_.push_back(AliasBase{key, host, kNone, aliasLength, ownerLength});
    byAlias_->Insert(dosHashes.base, base, [&](uint32_t i) { return HashOf(AliasOf(aliasBases_[i])); });
    if (*newAliasBaseOf == kNone) {
      byOwner_->Insert(hostHashes.base, base, [&](uint32_t i) { return HashOf(OwnerOf(aliasBases_[i])); });
    } else {
      aliasBases_[*newAliasBaseOf].nextOfOwner = base;
    }
  }
  return at;
}

uint32_t DosNameTable::AssignHashed(std::string_view hostName, const Hashes& hashes) {
  if (const auto known = FindName(hostName, hashes.whole)) return *known;
  if (!CanHaveDosName(hostName)) return kNoNumber;
  const HostNameParts parts = SplitHostName(hostName);
  if (parts.base.find('~') != std::string_view::npos) ReserveBase(parts.base);
  // A name that keeps its own is its DOS name: the hashes ignore case.
  if (KeepsItsName(hostName) && !FindDos(hostName, hashes.whole) && !FindAlias(parts.base, hashes.base)) {
    return Record(hostName, hostName, true, std::nullopt, hashes, hashes);
  }
  const std::string extension = AliasExtension(parts.extension);
  auto withExtension = [&](std::string_view aliasBase) {
    return extension.empty() ? std::string(aliasBase) : std::string(aliasBase) + "." + extension;
  };
  uint32_t last = kNone;
  if (const auto first = FindOwner(parts.base, hashes.base)) {
    for (uint32_t base = *first; base != kNone; base = aliasBases_[base].nextOfOwner) {
      const std::string candidate = withExtension(AliasOf(aliasBases_[base]));
      const Hashes candidateHashes = HashesOf(candidate);
      if (!FindDos(candidate, candidateHashes.whole)) {
        return Record(hostName, candidate, false, std::nullopt, hashes, candidateHashes);
      }
      last = base;
    }
  }
  uint64_t aliasHash = 0;
  const std::optional<std::string> aliasBase = NewAliasCandidate(parts.base, extension, aliasHash);
  if (!aliasBase) return kNoNumber;
  const Hashes dosHashes{aliasHash, extension.empty() ? aliasHash : HashOn(aliasHash, "." + extension)};
  return Record(hostName, withExtension(*aliasBase), false, last, hashes, dosHashes);
}

uint32_t DosNameTable::AssignNumber(std::string_view hostName) { return AssignHashed(hostName, HashesOf(hostName)); }

std::string_view DosNameTable::Assign(std::string_view hostName) {
  const uint32_t number = AssignNumber(hostName);
  return number == kNoNumber ? std::string_view{} : Shown(names_[number]);
}

std::vector<uint32_t> DosNameTable::AssignAll(const std::vector<std::string_view>& hostNames) {
  const size_t count = hostNames.size();
  std::vector<uint32_t> numbers(count, kNoNumber);
  if (count == 0) return numbers;
  // Sorted by keys of eight bytes from where the names first differ, the names themselves
  // compared only where two keys agree: most of a directory's names share a long start.
  size_t shared = hostNames[0].size();
  for (const std::string_view name : hostNames) {
    shared = static_cast<size_t>(std::mismatch(name.begin(), name.begin() + std::min(shared, name.size()),
                                               hostNames[0].begin()).first - name.begin());
  }
  struct SortKey {
    uint64_t head;
    uint32_t index;
    bool kept;
  };
  std::vector<SortKey> order(count);
  size_t aliased = 0;
  for (size_t i = 0; i < count; ++i) {
    const bool kept = KeepsItsName(hostNames[i]);
    aliased += kept ? 0 : 1;
    order[i] = SortKey{SortHead(hostNames[i], shared), static_cast<uint32_t>(i), kept};
  }
  std::sort(order.begin(), order.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.kept != b.kept) return a.kept;
    if (a.head != b.head) return a.head < b.head;
    return hostNames[a.index] < hostNames[b.index];
  });
  names_.reserve(names_.size() + count);
  aliasBases_.reserve(aliasBases_.size() + aliased);
  byHost_->Reserve(count, [&](uint32_t i) { return HashesOf(HostOf(names_[i])).whole; });
  byDos_->Reserve(count, [&](uint32_t i) { return HashesOf(KeyOf(names_[i])).whole; });
  // Names that keep their own need no alias base; the others mostly get one each.
  byAlias_->Reserve(aliased, [&](uint32_t i) { return HashOf(AliasOf(aliasBases_[i])); });
  byOwner_->Reserve(aliased, [&](uint32_t i) { return HashOf(OwnerOf(aliasBases_[i])); });
  // The searches of a name a few names ahead are started early, its text and where it lies
  // fetched before that: with a directory's worth of names the indexes outgrow the cache, and
  // the latency of memory, not the work, would set the pace. The hashes of the names between
  // wait in a ring.
  constexpr size_t kRing = 2 * kPrefetchAhead;
  std::array<Hashes, kRing> hashes;
  auto nameAt = [&](size_t k) { return hostNames[order[k].index]; };
  for (size_t k = 0; k < std::min(count, kPrefetchAhead); ++k) hashes[k] = HashesOf(nameAt(k));
  for (size_t k = 0; k < count; ++k) {
    if (k + 3 * kPrefetchAhead < count) Prefetch(&hostNames[order[k + 3 * kPrefetchAhead].index]);
    if (k + 2 * kPrefetchAhead < count) Prefetch(nameAt(k + 2 * kPrefetchAhead).data());
    if (const size_t ahead = k + kPrefetchAhead; ahead < count) {
      const Hashes next = hashes[ahead % kRing] = HashesOf(nameAt(ahead));
      Prefetch(byHost_->FirstSlot(next.whole));
      Prefetch(byOwner_->FirstSlot(next.base));
      if (order[ahead].kept) {
        Prefetch(byDos_->FirstSlot(next.whole));
        Prefetch(byAlias_->FirstSlot(next.base));
      }
    }
    numbers[order[k].index] = AssignHashed(nameAt(k), hashes[k % kRing]);
  }
  return numbers;
}

std::string_view DosNameTable::DosNameOf(std::string_view hostName) const {
  const auto found = FindName(hostName, HashesOf(hostName).whole);
  return found ? Shown(names_[*found]) : std::string_view{};
}

std::optional<std::string_view> DosNameTable::HostNameOf(std::string_view dosName) const {
  const auto found = FindDos(dosName, HashesOf(dosName).whole);
  if (!found) return std::nullopt;
  return HostOf(names_[*found]);
}

std::optional<std::string_view> DosNameTable::AliasOwner(std::string_view dosBase) const {
  const auto found = FindAlias(dosBase, HashOf(dosBase));
  if (!found) return std::nullopt;
  return OwnerOf(aliasBases_[*found]);
}

}  // namespace rlx::dos_names
