#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"
#include "dos_names/dos_name_table.h"
#include "pc/find_record.h"
#include "dos_names/wildcard.h"

namespace rlx::pc {

// The current directory as this DOS sees it: the host's listing, read again only when the
// directory's stamp has moved, what the host said of its names (asked on demand, and for the
// names a search is about to reach at once), and the run's table of their DOS names. Searches
// walk the listing by position; a listing read anew gets a new number, so a search record from
// an older one can tell.
class DosDirectory {
 public:
  explicit DosDirectory(host::FileSystem& files) : files_(files) {}

  // The listing as the directory is now; a host failure leaves no listing.
  host::FileError Refresh();
  uint16_t listingNumber() const { return listingNumber_; }
  size_t size() const { return listing_.size(); }
  std::string_view HostName(size_t index) const { return listing_.Name(index); }

  // The listed file a DOS name means: the file it was given to; when that is gone, only the
  // same name in another case; else a file of the host base it stands for (an alias stands for
  // the base it was made for) with that extension. nullopt when there is none.
  std::optional<size_t> Resolve(std::string_view dosName);
  // What a new file of this DOS name is called on the host: its host base with the extension as
  // given, or the name of a file there that equals that ignoring case, which it replaces. Never
  // a file of another host base.
  std::string CreationName(std::string_view dosName) const;

  // The names a wildcard search will report get their DOS names in one go, so that they do not
  // depend on the directory's order.
  void NameMatches(const dos_names::SearchPattern& pattern);
  // The entry at index as a search with these attributes reports it; nullopt when the search
  // does not find it (its kind or attributes, no DOS name, gone since the listing).
  std::optional<FoundEntry> Found(size_t index, uint8_t attributes);
  // The first entry from `from` on whose own name matches the pattern and that the search finds.
  std::optional<size_t> NextMatch(const dos_names::SearchPattern& pattern, uint8_t attributes, size_t from, FoundEntry& entry);

  // The run's DOS names of this directory's files. A front end that is given host names hands
  // out the name a search would show ahead of the search, here.
  dos_names::DosNameTable& names() { return names_; }

 private:
  // What a search reports of a name, packed, since a directory may hold a hundred thousand.
  struct KnownStatus {
    uint32_t size = 0;
    uint16_t time = 0, date = 0;
    bool known = false, directory = false, readOnly = false;
  };
  static constexpr uint32_t kUnnamed = dos_names::DosNameTable::kNoNumber;

  // Statuses are asked for in rounds: listing positions of names the search will reach.
  static constexpr size_t kFirstRound = 4096, kLargestRound = 16384;
  static constexpr size_t kMostAskedWhileNaming = 32768;
  static constexpr size_t kLargestPart = 8192;  // of a round, asked of the host in one call

  const KnownStatus* StatusOf(size_t index);
  std::vector<uint32_t> NextStatusRound(const dos_names::SearchPattern& pattern, size_t from, size_t atOnce) const;
  size_t AskStatuses(std::span<const uint32_t> round, const std::atomic<bool>* enough);
  void KnowStatuses(const dos_names::SearchPattern& pattern, size_t from);
  std::optional<size_t> PositionOf(std::string_view hostName) const;
  std::string HostBaseOf(std::string_view dosBase) const;

  host::FileSystem& files_;
  bool haveListing_ = false;
  host::DirectoryStamp stamp_;
  host::DirectoryListing listing_;
  std::vector<KnownStatus> statuses_;  // by listing position
  size_t statusesAsked_ = 0;           // of this listing, in rounds
  std::vector<uint32_t> entryNames_;   // by listing position: the name's number in names_
  uint16_t listingNumber_ = 0;
  dos_names::DosNameTable names_;
};

}  // namespace rlx::pc
