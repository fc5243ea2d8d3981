/*
 * Moves a DOS file search between host values and the find record in emulated memory. The search
 * state takes bytes 0-20 and the match bytes 21-42, so WriteSearchState and WriteMatch never touch
 * each other's fields and may run in either order. ReadSearchState takes back what
 * WriteSearchState stored, so the position lives in the record and not here. FoundEntry times and
 * dates must be packed already; WriteMatch copies them unchanged.
 */
#include "pc/find_record.h"

#include <algorithm>

namespace rlx::pc {
namespace {

constexpr uint16_t kSignatureValue = 0x5346;
// These two flags share a byte with the search attributes, whose defined bits end at 0x20.
constexpr uint8_t kBaseOpen = 0x40;
constexpr uint8_t kExtensionOpen = 0x80;

// The sum is cut to 16 bits, so a record near the end of a segment goes on at its start: 0xFFF0 +
// 19 gives 0x0003.
uint16_t At(FarPtr record, uint16_t field) { return static_cast<uint16_t>(record.offset + field); }

}  // namespace

// Clamping keeps a field from spilling into its neighbour; a leap second of 60 counts as 59 and is
// stored as 29. 09:05:00 gives 18432 + 160 = 0x48A0.
uint16_t PackDosTime(const host::DateTime& time) {
  return static_cast<uint16_t>((std::clamp(time.hour, 0, 23) << 11) | (std::clamp(time.minute, 0, 59) << 5) |
                               (std::clamp(time.second, 0, 59) / 2));
}

uint16_t PackDosDate(const host::DateTime& date) {
  if (date.year < 1980) return (1 << 5) | 1;
  // Year 2108 would need 128 << 9, which no longer fits in 16 bits and would read back as 1980.
  if (date.year > 2107) return (127 << 9) | (12 << 5) | 31;
  return static_cast<uint16_t>(((date.year - 1980) << 9) | (std::clamp(date.month, 1, 12) << 5) |
                               std::clamp(date.day, 1, 31));
}

uint8_t AttributesOf(const FoundEntry& entry) {
  uint8_t result = entry.directory ? attribute::kDirectory : attribute::kArchive;
  if (entry.hidden) result |= attribute::kHidden;
  if (entry.readOnly) result |= attribute::kReadOnly;
  return result;
}

bool SearchFinds(uint8_t searchAttributes, const FoundEntry& entry) {
  constexpr uint8_t kSelective = attribute::kHidden | attribute::kSystem | attribute::kDirectory;
  // What remains are the selective bits the entry has and the search lacks. A hidden directory
  // (0x12) searched with 0x10 leaves 0x02 and is not found.
  return (AttributesOf(entry) & kSelective & ~searchAttributes) == 0;
}

void WriteSearchState(Memory& memory, FarPtr record, const SearchState& state) {
  memory.Write8(record.segment, At(record, find_record::kDrive), 3);
  for (uint16_t i = 0; i < state.pattern.name.size(); ++i) {
    memory.Write8(record.segment, At(record, static_cast<uint16_t>(find_record::kPattern + i)),
                  static_cast<uint8_t>(state.pattern.name[i]));
  }
  const uint8_t open = static_cast<uint8_t>((state.pattern.baseOpen ? kBaseOpen : 0) |
                                            (state.pattern.extensionOpen ? kExtensionOpen : 0));
  // The caller's own bits 6 and 7 are cleared first, or they would read back as an open pattern.
  // Attributes 0x27 with both parts open are stored as 0xE7.
  memory.Write8(record.segment, At(record, find_record::kSearchAttributes),
                static_cast<uint8_t>((state.attributes & ~(kBaseOpen | kExtensionOpen)) | open));
  memory.Write16(record.segment, At(record, find_record::kNextEntry), static_cast<uint16_t>(state.nextEntry & 0xFFFF));
  memory.Write16(record.segment, At(record, static_cast<uint16_t>(find_record::kNextEntry + 2)),
                 static_cast<uint16_t>(state.nextEntry >> 16));
  memory.Write16(record.segment, At(record, find_record::kListing), state.listing);
  memory.Write16(record.segment, At(record, find_record::kSignature), kSignatureValue);
}

std::optional<SearchState> ReadSearchState(const Memory& memory, FarPtr record) {
  // The signature comes first, since without it the other bytes mean nothing.
  if (memory.Read16(record.segment, At(record, find_record::kSignature)) != kSignatureValue) return std::nullopt;
  SearchState state;
  for (uint16_t i = 0; i < state.pattern.name.size(); ++i) {
    state.pattern.name[i] =
        static_cast<char>(memory.Read8(record.segment, At(record, static_cast<uint16_t>(find_record::kPattern + i))));
  }
  const uint8_t attributes = memory.Read8(record.segment, At(record, find_record::kSearchAttributes));
  state.attributes = static_cast<uint8_t>(attributes & ~(kBaseOpen | kExtensionOpen));
  state.pattern.baseOpen = (attributes & kBaseOpen) != 0;
  state.pattern.extensionOpen = (attributes & kExtensionOpen) != 0;
  // The high word is widened before the shift; as a promoted int, a value from 0x8000 up would
  // reach the sign bit.
  state.nextEntry = memory.Read16(record.segment, At(record, find_record::kNextEntry)) |
                    uint32_t{memory.Read16(record.segment, At(record, static_cast<uint16_t>(find_record::kNextEntry + 2)))} << 16;
  state.listing = memory.Read16(record.segment, At(record, find_record::kListing));
  return state;
}

void WriteMatch(Memory& memory, FarPtr record, const FoundEntry& entry) {
  memory.Write8(record.segment, At(record, find_record::kAttribute), AttributesOf(entry));
  memory.Write16(record.segment, At(record, find_record::kTime), entry.time);
  memory.Write16(record.segment, At(record, find_record::kDate), entry.date);
  memory.Write16(record.segment, At(record, find_record::kSize), static_cast<uint16_t>(entry.size & 0xFFFF));
  memory.Write16(record.segment, At(record, static_cast<uint16_t>(find_record::kSize + 2)),
                 static_cast<uint16_t>(entry.size >> 16));
  // All 13 bytes are written, so a short name leaves nothing of a longer one from the previous
  // match.
  for (uint16_t i = 0; i < find_record::kNameLength; ++i) {
    // A listing name has at most 12 characters; the 13th byte is always the terminating zero.
    const uint8_t c = i < entry.dosName.size() && i < 12 ? static_cast<uint8_t>(entry.dosName[i]) : 0;
    memory.Write8(record.segment, At(record, static_cast<uint16_t>(find_record::kName + i)), c);
  }
}

}  // namespace rlx::pc
