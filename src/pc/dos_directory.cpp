#include "pc/dos_directory.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <span>
#include <system_error>

#include "dos_names/dos_names.h"

namespace rlx::pc {

host::FileError DosDirectory::Refresh() {
  host::DirectoryStamp now;
  host::FileError error = files_.Stamp(now);
  if (error == host::FileError::None && haveListing_ && now == stamp_) return host::FileError::None;
  if (error == host::FileError::None) error = files_.List(listing_);
  if (error != host::FileError::None) {
    haveListing_ = false;
    listing_.Clear();
    return error;
  }
  haveListing_ = true;
  stamp_ = now;
  statuses_.assign(listing_.size(), KnownStatus{});
  statusesAsked_ = 0;
  entryNames_.assign(listing_.size(), kUnnamed);
  ++listingNumber_;
  for (size_t index = 0; index < listing_.size(); ++index) {
    const std::string_view name = listing_.Name(index);
    if (name.find('~') == std::string_view::npos) continue;
    const std::string_view base = dos_names::SplitHostName(name).base;
    if (base.find('~') != std::string_view::npos) names_.ReserveBase(base);
  }
  return host::FileError::None;
}

const DosDirectory::KnownStatus* DosDirectory::StatusOf(size_t index) {
  KnownStatus& known = statuses_[index];
  if (!known.known) {
    host::FileStatus status;
    if (files_.Status(listing_.Name(index), status) != host::FileError::None) return nullptr;  // gone since
    known = KnownStatus{status.size, PackDosTime(status.modified), PackDosDate(status.modified), true,
                        status.directory, status.readOnly};
  }
  return &known;
}

std::optional<size_t> DosDirectory::PositionOf(std::string_view hostName) const {
  for (size_t index = 0; index < listing_.size(); ++index) {
    if (listing_.Name(index) == hostName) return index;
  }
  return std::nullopt;
}

std::string DosDirectory::HostBaseOf(std::string_view dosBase) const {
  if (const auto owner = names_.AliasOwner(dosBase)) return std::string(*owner);
  return std::string(dosBase);
}

std::optional<size_t> DosDirectory::Resolve(std::string_view dosName) {
  std::optional<std::string> gone;
  if (const auto host = names_.HostNameOf(dosName)) {
    if (const auto index = PositionOf(*host)) return index;
    gone = std::string(*host);  // only the same name in another case may stand in its place
  }
  const dos_names::HostNameParts wanted = dos_names::SplitHostName(dosName);
  const std::string hostBase = HostBaseOf(wanted.base);
  std::vector<std::string_view> sameBase;
  for (size_t index = 0; index < listing_.size(); ++index) {
    const std::string_view name = listing_.Name(index);
    if (dos_names::SameDosName(dos_names::SplitHostName(name).base, hostBase)) sameBase.push_back(name);
  }
  names_.AssignAll(sameBase);
  if (const auto host = names_.HostNameOf(dosName)) {
    if (const auto index = PositionOf(*host)) return index;
  }
  // A name made from a listed one: its host base with that extension, in any case.
  const std::string derived = wanted.point ? hostBase + "." + std::string(wanted.extension) : hostBase;
  for (size_t index = 0; index < listing_.size(); ++index) {
    const std::string_view name = listing_.Name(index);
    if (dos_names::SameDosName(name, derived) && dos_names::CanHaveDosName(name) && (!gone || dos_names::SameDosName(name, *gone))) return index;
  }
  if (gone) return std::nullopt;
  // An alias that no search has shown yet: the names it could belong to get theirs now.
  const size_t tilde = wanted.base.find('~');
  if (tilde == std::string_view::npos || names_.AliasOwner(wanted.base)) return std::nullopt;
  const std::string prefix = dos_names::UpperCase(wanted.base.substr(0, tilde));
  std::vector<std::string_view> candidates;
  for (size_t index = 0; index < listing_.size(); ++index) {
    const std::string_view name = listing_.Name(index);
    if (dos_names::CanHaveDosName(name) && dos_names::AliasPrefix(dos_names::SplitHostName(name).base).starts_with(prefix)) candidates.push_back(name);
  }
  names_.AssignAll(candidates);
  if (const auto host = names_.HostNameOf(dosName)) return PositionOf(*host);
  return std::nullopt;
}

std::string DosDirectory::CreationName(std::string_view dosName) const {
  const dos_names::HostNameParts parts = dos_names::SplitHostName(dosName);
  std::string hostName = HostBaseOf(parts.base);
  if (parts.point) hostName += "." + std::string(parts.extension);
  for (size_t index = 0; index < listing_.size(); ++index) {
    if (dos_names::SameDosName(listing_.Name(index), hostName)) return std::string(listing_.Name(index));
  }
  return hostName;
}

std::optional<FoundEntry> DosDirectory::Found(size_t index, uint8_t attributes) {
  const std::string_view name = listing_.Name(index);
  const bool directory = listing_.IsDirectory(index);
  if (directory && (attributes & attribute::kDirectory) == 0) return std::nullopt;
  if (name.front() == '.' && (attributes & attribute::kHidden) == 0) return std::nullopt;
  if (entryNames_[index] == kUnnamed) {
    entryNames_[index] = names_.AssignNumber(name);
    if (entryNames_[index] == kUnnamed) return std::nullopt;
  }
  const std::string_view dosName = names_.DosNameByNumber(entryNames_[index]);
  const KnownStatus* status = StatusOf(index);
  if (status == nullptr) return std::nullopt;
  FoundEntry entry{dosName, name.front() == '.', status->directory, status->readOnly,
                   status->size, status->time, status->date};
  if (!SearchFinds(attributes, entry)) return std::nullopt;
  return entry;
}

std::optional<size_t> DosDirectory::NextMatch(const dos_names::SearchPattern& pattern, uint8_t attributes, size_t from,
                                              FoundEntry& entry) {
  for (size_t index = from; index < listing_.size(); ++index) {
    // The names the searches will show lie anywhere in the table: for each entry passed, the
    // record of the entry two steps on and the text of the one a step on are fetched, so that
    // neither waits for memory when shown.
    constexpr size_t kTextAhead = 8, kRecordAhead = 16;
    if (index + kRecordAhead < listing_.size() && entryNames_[index + kRecordAhead] != kUnnamed) {
      __builtin_prefetch(names_.RecordOf(entryNames_[index + kRecordAhead]));
    }
    if (index + kTextAhead < listing_.size() && entryNames_[index + kTextAhead] != kUnnamed) {
      __builtin_prefetch(names_.TextOf(entryNames_[index + kTextAhead]));
    }
    if (!dos_names::MatchesHostName(pattern, listing_.Name(index)) || !dos_names::CanHaveDosName(listing_.Name(index))) continue;
    if (!statuses_[index].known) KnowStatuses(pattern, index);
    if (const auto found = Found(index, attributes)) {
      entry = *found;
      return index;
    }
  }
  return std::nullopt;
}

std::vector<uint32_t> DosDirectory::NextStatusRound(const dos_names::SearchPattern& pattern, size_t from, size_t atOnce) const {
  std::vector<uint32_t> round;
  for (size_t index = from; index < listing_.size() && round.size() < atOnce; ++index) {
    if (statuses_[index].known) continue;
    const std::string_view name = listing_.Name(index);
    if (!dos_names::MatchesHostName(pattern, name) || !dos_names::CanHaveDosName(name)) continue;
    round.push_back(static_cast<uint32_t>(index));
  }
  return round;
}

// Touches nothing but the statuses of the round's positions, so that it may run beside the naming.
// The host is asked in parts of a bounded size, so that a large round costs no more memory; once
// `enough` is set, no part after the first is begun. Returns how many were asked.
size_t DosDirectory::AskStatuses(std::span<const uint32_t> round, const std::atomic<bool>* enough) {
  const size_t part = std::min(round.size(), kLargestPart);
  std::vector<std::string_view> names(part);
  std::vector<host::FileStatus> found(part);
  std::vector<host::FileError> errors(part);
  size_t from = 0;
  for (; from < round.size(); from += part) {
    if (from > 0 && enough != nullptr && enough->load()) break;
    const size_t count = std::min(part, round.size() - from);
    for (size_t k = 0; k < count; ++k) names[k] = listing_.Name(round[from + k]);
    std::fill_n(errors.begin(), count, host::FileError::None);
    files_.StatusOfEach(std::span(names).first(count), std::span(found).first(count), std::span(errors).first(count));
    for (size_t k = 0; k < count; ++k) {
      if (errors[k] != host::FileError::None) continue;  // asked again, one by one, when reported
      const host::FileStatus& status = found[k];
      statuses_[round[from + k]] = KnownStatus{status.size, PackDosTime(status.modified), PackDosDate(status.modified),
                                               true, status.directory, status.readOnly};
    }
  }
  return std::min(from, round.size());
}

// From `from` on, for the next names the search will come to, before it comes to them: only the
// names a search reaches cost a question, and those are asked at once (in parallel where the
// host can), not one by one. Each round asks for as many as all before it, within bounds: a
// search of the whole directory takes few rounds, and one that stops early has asked for at
// most about twice what it reached.
void DosDirectory::KnowStatuses(const dos_names::SearchPattern& pattern, size_t from) {
  const std::vector<uint32_t> round =
      NextStatusRound(pattern, from, std::clamp(statusesAsked_, kFirstRound, kLargestRound));
  if (round.size() > 1) {
    statusesAsked_ += AskStatuses(round, nullptr);
  } else {
    statusesAsked_ += round.size();  // the one is asked when reached
  }
}

void DosDirectory::NameMatches(const dos_names::SearchPattern& pattern) {
  std::vector<std::string_view> unnamed;
  std::vector<uint32_t> positions;
  for (size_t index = 0; index < listing_.size(); ++index) {
    const std::string_view name = listing_.Name(index);
    if (entryNames_[index] == kUnnamed && dos_names::MatchesHostName(pattern, name) && dos_names::CanHaveDosName(name)) {
      unnamed.push_back(name);
      positions.push_back(static_cast<uint32_t>(index));
    }
  }
  if (unnamed.empty()) return;
  // While the names are handed out, the host is asked about the names the search will report
  // first, on threads of its own: a part at least, and more while the naming lasts, up to as
  // many as are being named (and a file list can hold).
  const std::vector<uint32_t> round = NextStatusRound(pattern, 0, std::min(unnamed.size(), kMostAskedWhileNaming));
  std::atomic<bool> named{false};
  std::future<size_t> asking;
  if (round.size() > 1) {
    try {
      asking = std::async(std::launch::async, [this, &round, &named] { return AskStatuses(round, &named); });
    } catch (const std::system_error&) {
      // No thread to be had: the first part is asked once the names are given.
    }
  }
  const std::vector<uint32_t> numbers = names_.AssignAll(unnamed);
  for (size_t k = 0; k < positions.size(); ++k) entryNames_[positions[k]] = numbers[k];
  named = true;
  if (asking.valid()) {
    statusesAsked_ += asking.get();
  } else if (round.size() > 1) {
    statusesAsked_ += AskStatuses(round, &named);
  }
}

}  // namespace rlx::pc
