#include "pc/dos_name_table.h"

#include <algorithm>

#include "pc/dos_names.h"

namespace rlx::pc {

// Text that lives as long as the table, in blocks that never move, so that views of it stay valid.
struct DosNameTable::Arena {
  static constexpr size_t kBlock = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks;
  size_t used = kBlock;

  std::string_view Keep(std::string_view text) {
    if (text.size() > kBlock) {  // never for a host name; kept apart so the current block stays last
      auto big = std::make_unique<char[]>(text.size());
      std::copy(text.begin(), text.end(), big.get());
      const char* at = big.get();
      blocks.insert(blocks.empty() ? blocks.end() : blocks.end() - 1, std::move(big));
      return {at, text.size()};
    }
    if (used + text.size() > kBlock) {
      blocks.push_back(std::make_unique<char[]>(kBlock));
      used = 0;
    }
    char* at = blocks.back().get() + used;
    std::copy(text.begin(), text.end(), at);
    used += text.size();
    return {at, text.size()};
  }
};

DosNameTable::DosNameTable() : arena_(std::make_unique<Arena>()) {}
DosNameTable::~DosNameTable() = default;

std::string_view DosNameTable::Keep(std::string_view text) { return arena_->Keep(text); }

std::string_view DosNameTable::Record(std::string_view hostName, std::string_view dosName) {
  const std::string_view host = Keep(hostName);
  const std::string upper = UpperCase(dosName);
  const std::string_view key = Keep(upper);
  const std::string_view shown = dosName == hostName ? host : key;
  dosNameOf_.emplace(host, shown);
  hostNameOf_.emplace(key, host);
  return shown;
}

void DosNameTable::ReserveBase(std::string_view hostBase) { reserved_.insert(UpperCase(hostBase)); }

std::optional<std::string> DosNameTable::NewAliasBase(std::string_view hostBase) {
  const std::string prefix = AliasPrefix(hostBase);
  uint32_t& next = nextNumber_.try_emplace(prefix, 1).first->second;
  for (;; ++next) {
    const std::string suffix = "~" + std::to_string(next);
    if (suffix.size() >= 8) return std::nullopt;  // ten million aliases of one prefix: no more
    const std::string candidate = prefix.substr(0, 8 - suffix.size()) + suffix;
    if (aliasOwner_.contains(candidate) || reserved_.contains(candidate)) continue;
    ++next;
    const std::string ownerKey = UpperCase(hostBase);
    auto spelling = ownerSpelling_.find(ownerKey);
    if (spelling == ownerSpelling_.end()) {
      spelling = ownerSpelling_.emplace(Keep(ownerKey), Keep(hostBase)).first;
    }
    const std::string_view alias = Keep(candidate);
    aliasOwner_.emplace(alias, spelling->first);
    aliasBasesOf_[spelling->first].push_back(alias);
    return candidate;
  }
}

std::string_view DosNameTable::Assign(std::string_view hostName) {
  if (const auto known = dosNameOf_.find(hostName); known != dosNameOf_.end()) return known->second;
  if (!CanHaveDosName(hostName)) return {};
  const HostNameParts parts = SplitHostName(hostName);
  if (parts.base.find('~') != std::string_view::npos) ReserveBase(parts.base);
  if (KeepsItsName(hostName) && !hostNameOf_.contains(UpperCase(hostName)) &&
      !aliasOwner_.contains(UpperCase(parts.base))) {
    return Record(hostName, hostName);
  }
  const std::string extension = AliasExtension(parts.extension);
  auto withExtension = [&](std::string_view aliasBase) {
    return extension.empty() ? std::string(aliasBase) : std::string(aliasBase) + "." + extension;
  };
  if (const auto bases = aliasBasesOf_.find(UpperCase(parts.base)); bases != aliasBasesOf_.end()) {
    for (const std::string_view aliasBase : bases->second) {
      const std::string candidate = withExtension(aliasBase);
      if (!hostNameOf_.contains(candidate)) return Record(hostName, candidate);
    }
  }
  const std::optional<std::string> aliasBase = NewAliasBase(parts.base);
  if (!aliasBase) return {};
  return Record(hostName, withExtension(*aliasBase));
}

void DosNameTable::AssignAll(std::vector<std::string_view> hostNames) {
  std::erase_if(hostNames, [&](std::string_view name) { return dosNameOf_.contains(name); });
  dosNameOf_.reserve(dosNameOf_.size() + hostNames.size());
  hostNameOf_.reserve(hostNameOf_.size() + hostNames.size());
  const auto kept = std::partition(hostNames.begin(), hostNames.end(), KeepsItsName);
  std::sort(hostNames.begin(), kept);
  std::sort(kept, hostNames.end());
  for (const std::string_view name : hostNames) Assign(name);
}

std::string_view DosNameTable::DosNameOf(std::string_view hostName) const {
  const auto found = dosNameOf_.find(hostName);
  return found == dosNameOf_.end() ? std::string_view{} : found->second;
}

std::optional<std::string_view> DosNameTable::HostNameOf(std::string_view dosName) const {
  const auto found = hostNameOf_.find(UpperCase(dosName));
  if (found == hostNameOf_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string_view> DosNameTable::AliasOwner(std::string_view dosBase) const {
  const auto found = aliasOwner_.find(UpperCase(dosBase));
  if (found == aliasOwner_.end()) return std::nullopt;
  return ownerSpelling_.at(found->second);
}

}  // namespace rlx::pc
