#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "host/clock.h"
#include "host/file_system.h"
#include "pc/memory.h"
#include "dos_names/wildcard.h"

namespace rlx::pc {

// File attributes as the directory search reports and selects them.
namespace attribute {
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kHidden = 0x02;
inline constexpr uint8_t kSystem = 0x04;
inline constexpr uint8_t kVolumeLabel = 0x08;
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;
}  // namespace attribute

// The 43-byte find record at the disk transfer address. Bytes 0-20 are DOS's own: this DOS keeps
// the whole search state there (drive, pattern, attributes, where to go on, which directory
// listing that position belongs to, and a signature), so a record copied elsewhere goes on
// searching like the original.
namespace find_record {
inline constexpr uint16_t kLength = 43;
inline constexpr uint16_t kDrive = 0;             // byte: 3, the current drive C:
inline constexpr uint16_t kPattern = 1;           // 11 bytes: the pattern in directory form
inline constexpr uint16_t kSearchAttributes = 12; // byte; bits 6 and 7: the name and extension ended in "*"
inline constexpr uint16_t kNextEntry = 13;        // dword: listing position to look at next
inline constexpr uint16_t kListing = 17;          // word: the listing that position counts in
inline constexpr uint16_t kSignature = 19;        // word
inline constexpr uint16_t kAttribute = 21;        // byte
inline constexpr uint16_t kTime = 22;             // word: hour << 11 | minute << 5 | second / 2
inline constexpr uint16_t kDate = 24;             // word: (year - 1980) << 9 | month << 5 | day
inline constexpr uint16_t kSize = 26;             // dword
inline constexpr uint16_t kName = 30;             // 13 bytes: name, point, extension, zero-filled
inline constexpr uint16_t kNameLength = 13;
}  // namespace find_record

struct SearchState {
  dos_names::SearchPattern pattern;
  uint8_t attributes = 0;
  uint32_t nextEntry = 0;
  uint16_t listing = 0;
};

// A directory entry as a search reports it, its time and date packed as the record holds them.
struct FoundEntry {
  std::string_view dosName;
  bool hidden = false;  // the host name starts with "."
  bool directory = false;
  bool readOnly = false;
  uint32_t size = 0;
  uint16_t time = 0;
  uint16_t date = 0;
};

// Dates outside what the packed form holds (1980 to 2107) are clamped to its first or last day.
uint16_t PackDosTime(const host::DateTime& time);
uint16_t PackDosDate(const host::DateTime& date);

uint8_t AttributesOf(const FoundEntry& entry);
// Hidden, system and directory entries are found only when the search asks for them; read-only
// and archive never keep an entry from being found. Volume labels: there are none.
bool SearchFinds(uint8_t searchAttributes, const FoundEntry& entry);

void WriteSearchState(Memory& memory, FarPtr record, const SearchState& state);
std::optional<SearchState> ReadSearchState(const Memory& memory, FarPtr record);  // nullopt: not a record of ours
void WriteMatch(Memory& memory, FarPtr record, const FoundEntry& entry);

}  // namespace rlx::pc
