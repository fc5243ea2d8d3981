#include "dos_names/folder_names.h"

#include "dos_names/dos_names.h"
#include "dos_names/wildcard.h"

namespace rlx::dos_names {

// Rivals named together in one table, as a fresh DOS names them when one of them is asked for.
struct FolderNames::Rivals {
  std::unique_ptr<DosNameTable> table;
};

FolderNames::FolderNames(std::vector<Listed> listing) {
  names_.reserve(listing.size());
  directories_.reserve(listing.size());
  for (Listed& entry : listing) {
    names_.push_back(std::move(entry.hostName));
    directories_.push_back(entry.directory);
    Index(static_cast<uint32_t>(names_.size() - 1));
  }
}

std::vector<std::string_view> FolderNames::FilesNamedAlike(std::string_view hostName) const {
  std::vector<std::string_view> alike;
  const auto same = byUpperName_.find(UpperCase(hostName));
  if (same == byUpperName_.end()) return alike;
  for (uint32_t at : same->second) {
    if (!directories_[at]) alike.push_back(names_[at]);
  }
  return alike;
}

FolderNames::~FolderNames() = default;

void FolderNames::Index(uint32_t at) {
  const std::string& name = names_[at];
  byName_.emplace(name, at);
  byUpperName_[UpperCase(name)].push_back(at);
  const std::string_view base = SplitHostName(name).base;
  byUpperBase_[UpperCase(base)].push_back(at);
  if (CanHaveDosName(name)) byPrefix_[AliasPrefix(base)].push_back(at);
  if (base.find('~') != std::string_view::npos) reservedBases_.emplace_back(base);
}

void FolderNames::Add(const std::string& hostName) {
  if (IsListed(hostName)) return;
  names_.push_back(hostName);
  directories_.push_back(false);
  Index(static_cast<uint32_t>(names_.size() - 1));
  // The groups it joins are named again when next asked for.
  const std::string_view base = SplitHostName(hostName).base;
  if (base.find('~') != std::string_view::npos) {
    kept_.clear();
    aliased_.clear();
    return;
  }
  kept_.erase(UpperCase(hostName));
  aliased_.erase(AliasPrefix(base));
}

std::unique_ptr<DosNameTable> FolderNames::FreshTable() const {
  auto table = std::make_unique<DosNameTable>();
  for (const std::string& base : reservedBases_) table->ReserveBase(base);
  return table;
}

// A name that keeps its own competes only with itself in another case; any other, with the names
// a search for its extension finds whose aliases start alike.
FolderNames::Rivals& FolderNames::RivalsOf(std::string_view hostName) {
  std::unique_ptr<Rivals>* slot = nullptr;
  std::vector<std::string_view> rivals;
  if (KeepsItsName(hostName)) {
    const std::string key = UpperCase(hostName);
    slot = &kept_[key];
    if (*slot) return **slot;
    for (uint32_t at : byUpperName_[key]) rivals.push_back(names_[at]);
  } else {
    const HostNameParts parts = SplitHostName(hostName);
    const std::string pattern =
        parts.extension.size() <= 3 ? "*." + UpperCase(parts.extension) : std::string("*.*");
    const std::string prefix = AliasPrefix(parts.base);
    slot = &aliased_[prefix][pattern];
    if (*slot) return **slot;
    const SearchPattern search = ToSearchPattern(pattern);
    for (uint32_t at : byPrefix_[prefix]) {
      if (MatchesHostName(search, names_[at])) rivals.push_back(names_[at]);
    }
  }
  *slot = std::make_unique<Rivals>(Rivals{FreshTable()});
  (*slot)->table->AssignAll(rivals);
  return **slot;
}

std::optional<std::string> FolderNames::DosNameOf(std::string_view hostName) {
  if (!IsListed(hostName) || !CanHaveDosName(hostName)) return std::nullopt;
  const std::string_view dosName = RivalsOf(hostName).table->Assign(hostName);
  if (dosName.empty()) return std::nullopt;
  return std::string(dosName);
}

// As the DOS resolves a name: the file it was given to; when that is gone, only the same name in
// another case; else a file of the host base it stands for with that extension; else, for an
// alias no search has shown yet, the names it could belong to get theirs.
std::optional<std::string> FolderNames::Resolve(DosNameTable& table, std::string_view dosName) {
  std::optional<std::string> gone;
  if (const auto host = table.HostNameOf(dosName)) {
    if (IsListed(*host)) return std::string(*host);
    gone = std::string(*host);
  }
  const HostNameParts wanted = SplitHostName(dosName);
  const auto owner = table.AliasOwner(wanted.base);
  const std::string hostBase(owner ? *owner : wanted.base);
  std::vector<std::string_view> sameBase;
  for (uint32_t at : byUpperBase_[UpperCase(hostBase)]) sameBase.push_back(names_[at]);
  table.AssignAll(sameBase);
  if (const auto host = table.HostNameOf(dosName)) {
    if (IsListed(*host)) return std::string(*host);
  }
  const std::string derived = wanted.point ? hostBase + "." + std::string(wanted.extension) : hostBase;
  for (uint32_t at : byUpperName_[UpperCase(derived)]) {
    const std::string& name = names_[at];
    if (CanHaveDosName(name) && (!gone || SameDosName(name, *gone))) return name;
  }
  if (gone) return std::nullopt;
  const size_t tilde = wanted.base.find('~');
  if (tilde == std::string_view::npos || table.AliasOwner(wanted.base)) return std::nullopt;
  const std::string prefix = UpperCase(wanted.base.substr(0, tilde));
  std::vector<std::string_view> candidates;
  for (const std::string& name : names_) {
    if (CanHaveDosName(name) && AliasPrefix(SplitHostName(name).base).starts_with(prefix)) candidates.push_back(name);
  }
  table.AssignAll(candidates);
  if (const auto host = table.HostNameOf(dosName)) {
    if (IsListed(*host)) return std::string(*host);
  }
  return std::nullopt;
}

std::optional<std::string> FolderNames::HostFileBeside(std::string_view hostName, std::string_view dosName) {
  return Resolve(*RivalsOf(hostName).table, dosName);
}

std::vector<std::optional<std::string>> FolderNames::HostFilesOf(std::string_view given,
                                                                 const std::vector<std::string>& dosNames) {
  std::unique_ptr<DosNameTable> fresh;
  DosNameTable* table = nullptr;
  if (IsListed(given) && CanHaveDosName(given)) {
    table = RivalsOf(given).table.get();
  } else {
    fresh = FreshTable();
    table = fresh.get();
  }
  std::vector<std::optional<std::string>> files;
  files.reserve(dosNames.size());
  for (const std::string& dosName : dosNames) files.push_back(Resolve(*table, dosName));
  return files;
}

std::string FolderNames::CreationNameBeside(std::string_view hostName, std::string_view dosName) {
  DosNameTable& table = *RivalsOf(hostName).table;
  const HostNameParts parts = SplitHostName(dosName);
  const auto owner = table.AliasOwner(parts.base);
  std::string created(owner ? *owner : parts.base);
  if (parts.point) created += "." + std::string(parts.extension);
  const auto same = byUpperName_.find(UpperCase(created));
  if (same != byUpperName_.end() && !same->second.empty()) return names_[same->second.front()];
  return created;
}

}  // namespace rlx::dos_names
