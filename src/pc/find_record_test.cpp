#include "pc/find_record.h"

#include <gtest/gtest.h>

namespace rlx::pc {
namespace {

TEST(FindRecordTest, PacksDateAndTime) {
  const struct {
    host::DateTime when;
    uint16_t date;
    uint16_t time;
  } kCases[] = {
      {{1992, 3, 14, 9, 5, 0, 0}, (12 << 9) | (3 << 5) | 14, (9 << 11) | (5 << 5) | 0},
      {{1980, 1, 1, 0, 0, 1, 0}, (1 << 5) | 1, 0},  // seconds count in twos
      {{2107, 12, 31, 23, 59, 59, 99}, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {{1970, 6, 1, 12, 0, 0, 0}, (1 << 5) | 1, 12 << 11},           // before DOS time: its first day
      {{2150, 6, 1, 12, 0, 0, 0}, (127 << 9) | (12 << 5) | 31, 12 << 11},  // after: its last day
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(PackDosDate(c.when), c.date) << c.when.year;
    EXPECT_EQ(PackDosTime(c.when), c.time) << c.when.year;
  }
}

// A hidden directory needs both bits: 0x02 finds only the hidden file, 0x10 only the visible
// directory. Masks 0x00 and 0x01 select alike, as read-only does not take part in the selection.
TEST(FindRecordTest, SearchAttributesSelectEntries) {
  FoundEntry plain, readOnly, hidden, directory, hiddenDirectory;
  readOnly.readOnly = true;
  hidden.hidden = true;
  directory.directory = true;
  hiddenDirectory.directory = hiddenDirectory.hidden = true;
  const struct {
    uint8_t mask;
    bool plain, readOnly, hidden, directory, hiddenDirectory;
  } kCases[] = {
      {0x00, true, true, false, false, false}, {0x01, true, true, false, false, false},
      {0x02, true, true, true, false, false},  {0x10, true, true, false, true, false},
      {0x27, true, true, true, false, false},  {0x37, true, true, true, true, true},
  };
  for (const auto& c : kCases) {
    // The mask is printed as an int because a uint8_t would come out as a character.
    EXPECT_EQ(SearchFinds(c.mask, plain), c.plain) << int{c.mask};
    EXPECT_EQ(SearchFinds(c.mask, readOnly), c.readOnly) << int{c.mask};
    EXPECT_EQ(SearchFinds(c.mask, hidden), c.hidden) << int{c.mask};
    EXPECT_EQ(SearchFinds(c.mask, directory), c.directory) << int{c.mask};
    EXPECT_EQ(SearchFinds(c.mask, hiddenDirectory), c.hiddenDirectory) << int{c.mask};
  }
  EXPECT_EQ(AttributesOf(plain), attribute::kArchive);
  EXPECT_EQ(AttributesOf(readOnly), attribute::kArchive | attribute::kReadOnly);
  EXPECT_EQ(AttributesOf(hiddenDirectory), attribute::kDirectory | attribute::kHidden);
}

TEST(FindRecordTest, SearchStateTravelsWithTheRecord) {
  Memory memory;
  const FarPtr record{0x2000, 0xFFF0};  // the record wraps within its segment
  EXPECT_EQ(ReadSearchState(memory, record), std::nullopt);
  SearchState state;
  state.pattern = dos_names::ToSearchPattern("*.MT*");
  state.attributes = 0x27;
  state.nextEntry = 70'000;  // beyond a word: directories may be that large
  state.listing = 7;
  WriteSearchState(memory, record, state);
  const auto back = ReadSearchState(memory, record);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->pattern.name, state.pattern.name);
  EXPECT_TRUE(back->pattern.baseOpen);
  EXPECT_TRUE(back->pattern.extensionOpen);
  EXPECT_EQ(back->attributes, 0x27);
  EXPECT_EQ(back->nextEntry, 70'000u);
  EXPECT_EQ(back->listing, 7);
}

}  // namespace
}  // namespace rlx::pc
