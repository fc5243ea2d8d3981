#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_test_support/store_watch.h"
#include "screen/toolkit.h"
#include "pc_test_support/test_machine.h"

namespace rlx::screen {
namespace {

namespace keys = fakes::keys;
using host::KeyEvent;

// Entry 0 is a placeholder, so that item n is kDestinations[n]; the menu is given entry 1. The
// items are 11 characters long, and the length of item 1 sets the width of the slots.
const std::vector<std::string> kDestinations{"", "Screen     ", "Printer    ", "Disk File  "};

struct MenuResult {
  int16_t choice;
  int16_t key;
};

// The output control screen's call: three items at rows 9-11 from column 33, one column.
MenuResult RunOutputMenu(Screen& screen, const std::vector<std::string>& items = kDestinations,
                         int16_t initialChoice = 1) {
  // The item count goes in through choice: four entries less the placeholder make 3.
  int16_t choice = static_cast<int16_t>(items.size() - 1), key = 0;
  // After the attributes 23 and 112 come 3 rows, 1 column, a gap of 3, top row 9 and left column
  // 33. The gap has no effect with a single column.
  MenuSelect(screen, items[1], initialChoice, choice, key, 23, 112, 3, 1, 3, 9, 33);
  return {choice, key};
}

struct OutputMenuCase {
  const char* name;
  std::vector<KeyEvent> keys;
  int16_t choice;
  int16_t key;
};

class OutputMenuTest : public ::testing::TestWithParam<OutputMenuCase> {};

TEST_P(OutputMenuTest, EndsWithTheHighlightedItemAndTheKey) {
  const OutputMenuCase& c = GetParam();
  fakes::TestMachine t;
  Screen screen{t.machine, {}};
  for (const KeyEvent key : c.keys) t.keys.Push(key);
  test::StoreWatch watch(t);

  const MenuResult result = RunOutputMenu(screen);
  EXPECT_EQ(result.choice, c.choice);
  EXPECT_EQ(result.key, c.key);
  for (int item = 1; item <= 3; ++item) {
    const int row = 8 + item;
    EXPECT_EQ(t.Text(row, 33, 11), kDestinations[static_cast<size_t>(item)]);
    for (int column = 33; column <= 43; ++column) {
      ASSERT_EQ(t.Attr(row, column), item == c.choice ? 112 : 23) << row << "," << column;
    }
  }
  for (const uint32_t linear : watch.addresses) {  // nothing outside the three slots
    const uint32_t cell = (linear - 0xB8000) / 2;
    EXPECT_GE(cell / 80 + 1, 9u);
    EXPECT_LE(cell / 80 + 1, 11u);
    EXPECT_GE(cell % 80 + 1, 33u);
    EXPECT_LE(cell % 80 + 1, 43u);
  }
}

// With one column of three rows, Left and Right jump to the ends: Right from item 1 aims at 4 and
// is held to 3, and Left from item 3 finds no column before it and goes to 1. Keys without a
// character come back as minus the scan code, such as -59 for F1. The character U+255A is code 200
// in code page 437 and must come back positive.
INSTANTIATE_TEST_SUITE_P(
    Keys, OutputMenuTest,
    ::testing::Values(
        OutputMenuCase{"Enter", {keys::kEnter}, 1, 13},
        OutputMenuCase{"DownDownEnter", {keys::kDown, keys::kDown, keys::kEnter}, 3, 13},
        OutputMenuCase{"ThirdDownChangesNothing", {keys::kDown, keys::kDown, keys::kDown, keys::kEnter}, 3, 13},
        OutputMenuCase{"UpOnFirstChangesNothing", {keys::kUp, keys::kEnter}, 1, 13},
        OutputMenuCase{"LeftReturnsToFirst", {keys::kDown, keys::kDown, keys::kLeft, keys::kEnter}, 1, 13},
        OutputMenuCase{"RightGoesToLast", {keys::kRight, keys::kEnter}, 3, 13},
        OutputMenuCase{"DownUp", {keys::kDown, keys::kDown, keys::kUp, keys::kEnter}, 2, 13},
        OutputMenuCase{"Esc", {keys::kDown, keys::kEsc}, 2, 27},
        OutputMenuCase{"F1", {keys::kF1}, 1, -59},
        OutputMenuCase{"PgDn", {keys::kDown, keys::kPgDn}, 2, -81},
        OutputMenuCase{"LetterEndsTheMenu", {KeyEvent::Typed('a')}, 1, 97},
        OutputMenuCase{"AltKeypadCode", {KeyEvent::Typed(U'\u255A')}, 1, 200},
        OutputMenuCase{"BothCodesZero", {keys::kDown, KeyEvent::Typed(0)}, 2, 0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(MenuRedraw, EachMoveRedrawsTheWholeWindowAndANonMoveNothing) {
  fakes::TestMachine t;
  Screen screen{t.machine, {}};
  const std::vector<KeyEvent> script{keys::kUp, keys::kDown, keys::kDown, keys::kDown,
                                    keys::kLeft, keys::kLeft, keys::kRight, keys::kRight, keys::kEnter};
  const std::vector<int> bytesAfter{0, 66, 66, 0, 66, 66, 66, 66, 0};  // 3 slots of 11 cells
  for (const KeyEvent key : script) t.keys.Push(key);
  test::StoreWatch watch(t);
  RunOutputMenu(screen);
  EXPECT_EQ(watch.StoresWith(script.size()), 66);  // the first drawing
  for (size_t i = 0; i < script.size(); ++i) {
    EXPECT_EQ(watch.StoresWith(script.size() - 1 - i), bytesAfter[i]) << "after key " << i;
  }
}

// Ten items in a window of 2 columns of 3 at rows 5-7, slots at columns 10 and 18.
const std::vector<std::string> kTen{"",       "Item01", "Item02", "Item03", "Item04", "Item05",
                                    "Item06", "Item07", "Item08", "Item09", "Item10"};

struct ScrollCase {
  const char* name;
  int16_t initialChoice;
  std::vector<KeyEvent> keys;  // followed by Enter
  int16_t choice;
  std::vector<int> window;  // the items in the six slots, column by column; 0 for a blank slot
};

class MenuScrollTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(MenuScrollTest, TheWindowScrollsByWholeColumns) {
  const ScrollCase& c = GetParam();
  fakes::TestMachine t;
  Screen screen{t.machine, {}};
  for (const KeyEvent key : c.keys) t.keys.Push(key);
  t.keys.Push(keys::kEnter);
  int16_t choice = 10, key = 0;
  MenuSelect(screen, kTen[1], c.initialChoice, choice, key, 23, 112, 3, 2, 2, 5, 10);

  EXPECT_EQ(choice, c.choice);
  for (int slot = 0; slot < 6; ++slot) {
    const int row = 5 + slot % 3, column = 10 + 8 * (slot / 3);
    const int item = c.window[static_cast<size_t>(slot)];
    EXPECT_EQ(t.Text(row, column, 6), item == 0 ? "      " : kTen[static_cast<size_t>(item)]) << "slot " << slot;
    EXPECT_EQ(t.Attr(row, column + 5), item == c.choice ? 112 : 23) << "slot " << slot;
  }
  EXPECT_EQ(t.Text(5, 16, 2), "  ");  // the gap is never written
  EXPECT_EQ(t.Attr(5, 16), 0x07);
}

// The first window starts at a multiple of the window size plus 1: choice 8 gives 8 - 7 % 6 = 7,
// leaving two blank slots after item 10. Later moves shift it by one column of 3, so Up twice from
// 8 reaches 6 and brings the first item from 7 to 4. In the four Left moves from 9, the highlight
// goes 6, 3, 1 and then stays at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuScrollTest,
    ::testing::Values(
        ScrollCase{"StartsOnTheWindowOfTheInitialChoice", 8, {}, 8, {7, 8, 9, 10, 0, 0}},
        ScrollCase{"UpUpScrollsBackOneColumn", 8, {keys::kUp, keys::kUp}, 6, {4, 5, 6, 7, 8, 9}},
        ScrollCase{"RightWithoutScroll", 2, {keys::kRight}, 5, {1, 2, 3, 4, 5, 6}},
        ScrollCase{"RightScrolls", 2, {keys::kRight, keys::kRight}, 8, {4, 5, 6, 7, 8, 9}},
        ScrollCase{"RightClampsAndScrolls", 2, {keys::kRight, keys::kRight, keys::kRight}, 10, {7, 8, 9, 10, 0, 0}},
        ScrollCase{"DownAtTheLastDoesNothing", 10, {keys::kDown}, 10, {7, 8, 9, 10, 0, 0}},
        ScrollCase{"LeftScrollsBack", 10, {keys::kLeft, keys::kLeft}, 4, {4, 5, 6, 7, 8, 9}},
        ScrollCase{"LeftFromTheFirstColumnGoesToItemOne", 9, {keys::kLeft, keys::kLeft, keys::kLeft, keys::kLeft}, 1,
                   {1, 2, 3, 4, 5, 6}},
        ScrollCase{"DownScrollsForward", 6, {keys::kDown}, 7, {4, 5, 6, 7, 8, 9}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct ItemTextCase {
  const char* name;
  std::vector<std::string> items;
  std::vector<std::string> shown;  // rows 9, 10, 11 from column 33, one cell past the width
};

class MenuItemTextTest : public ::testing::TestWithParam<ItemTextCase> {};

// Every item is shown with the first item's length: longer ones cut, shorter ones padded.
TEST_P(MenuItemTextTest, ShowsEachItemWithTheFirstItemsWidth) {
  fakes::TestMachine t;
  Screen screen{t.machine, {}};
  t.keys.Push(keys::kEnter);
  RunOutputMenu(screen, GetParam().items);
  for (size_t i = 0; i < GetParam().shown.size(); ++i) {
    const int row = 9 + static_cast<int>(i);
    EXPECT_EQ(t.Text(row, 33, static_cast<int>(GetParam().shown[i].size())), GetParam().shown[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Items, MenuItemTextTest,
                         ::testing::Values(ItemTextCase{"LongerCut", {"", "AB", "CDEF", "GHIJK"}, {"AB ", "CD ", "GH "}},
                                           ItemTextCase{"ShorterPadded", {"", "Screen", "P", ""}, {"Screen ", "P      ", "       "}}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(MenuLimits, AnEmptyMenuShowsBlankSlotsIgnoresArrowsAndReturnsChoiceZero) {
  fakes::TestMachine t;
  Screen screen{t.machine, {}};
  t.keys.PushKeys({keys::kDown, keys::kRight, keys::kLeft, keys::kUp, keys::kEnter});
  test::StoreWatch watch(t);
  int16_t choice = 0, key = 0;
  MenuSelect(screen, kDestinations[1], 1, choice, key, 23, 112, 3, 1, 3, 9, 33);
  EXPECT_EQ(choice, 0);
  EXPECT_EQ(key, 13);
  EXPECT_EQ(watch.addresses.size(), 66u);  // one drawing of three blank slots
  EXPECT_EQ(t.Text(9, 33, 11), "           ");
  EXPECT_EQ(t.Attr(11, 43), 23);
}

struct InitialChoiceCase {
  int16_t initialChoice;
  int16_t rowsPerColumn;
  int16_t choice;
  int highlightRow;
};

class MenuInitialChoiceTest : public ::testing::TestWithParam<InitialChoiceCase> {};

TEST_P(MenuInitialChoiceTest, AnInitialChoiceOutsideTheItemsStartsOnTheNearestItem) {
  fakes::TestMachine t;
  Screen screen{t.machine, {}};
  t.keys.Push(keys::kEnter);
  int16_t choice = 3, key = 0;
  MenuSelect(screen, kDestinations[1], GetParam().initialChoice, choice, key, 23, 112, GetParam().rowsPerColumn, 1,
             3, 9, 33);
  EXPECT_EQ(choice, GetParam().choice);
  EXPECT_EQ(t.Attr(GetParam().highlightRow, 33), 112);
  EXPECT_EQ(t.Text(GetParam().highlightRow, 33, 11), kDestinations[static_cast<size_t>(GetParam().choice)]);
}

// With one row and one column the window holds a single item, so it starts at the choice itself:
// item 3 appears in row 9, not 11.
INSTANTIATE_TEST_SUITE_P(Cases, MenuInitialChoiceTest,
                         ::testing::Values(InitialChoiceCase{0, 3, 1, 9}, InitialChoiceCase{-5, 3, 1, 9},
                                           InitialChoiceCase{9, 3, 3, 11},
                                           // fewer than one row: one slot, holding the choice
                                           InitialChoiceCase{3, 0, 3, 9}, InitialChoiceCase{2, -1, 2, 9}));

struct PlacementCase {
  const char* name;
  int16_t topRow, leftColumn;
  // Counted in cells; the test doubles it because each cell is stored as two bytes.
  int storedCells;
};

class MenuPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(MenuPlacementTest, SlotsBeyondTheScreenAreCutAway) {
  fakes::TestMachine t;
  Screen screen{t.machine, {}};
  t.keys.Push(keys::kEnter);
  test::StoreWatch watch(t);
  int16_t choice = 3, key = 0;
  MenuSelect(screen, kDestinations[1], 1, choice, key, 23, 112, 3, 2, 3, GetParam().topRow, GetParam().leftColumn);
  EXPECT_EQ(static_cast<int>(watch.addresses.size()), 2 * GetParam().storedCells);
  for (const uint32_t linear : watch.addresses) {
    EXPECT_GE(linear, 0xB8000u);
    EXPECT_LT(linear, 0xB8000u + 4000);
  }
}

// The slot step is 11 + 3 = 14. From column -20 the first column ends at -10 and is cut away
// whole, while the second runs from -6 to 4 and keeps 4 cells; of rows -1, 0 and 1 only the last
// remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuPlacementTest,
    ::testing::Values(PlacementCase{"Inside", 1, 1, 6 * 11},
                      PlacementCase{"PastTheBottom", 24, 1, 4 * 11},           // rows 24 and 25 of both columns
                      PlacementCase{"PastTheRight", 1, 60, 3 * 11 + 3 * 7},    // second column from 74 to 80
                      PlacementCase{"BeforeTheTopAndLeft", -1, -20, 1 * 4},    // row 1, second column, 1 to 4
                      PlacementCase{"FarAway", 30000, 30000, 0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace rlx::screen
