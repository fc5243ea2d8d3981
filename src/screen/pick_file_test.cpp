#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "screen_test_support/store_watch.h"
#include "screen/toolkit.h"
#include "pc_test_support/test_machine.h"

namespace rlx::screen {
namespace {

namespace keys = fakes::keys;
using host::KeyEvent;

// The four values differ, so a cell drawn with another part's attribute fails the attribute
// checks.
constexpr uint8_t kText = 0, kNormal = 112, kHighlight = 23, kFrame = 118;

struct PickResult {
  int16_t choice;
  int16_t key;
};

// The file selection screen's call.
PickResult RunPicker(Screen& screen, const std::vector<std::string>& names) {
  // choice carries the item count in and the chosen item out; the placeholder is not counted.
  // names needs at least two elements because names[1] is passed as the first item, so an empty
  // list cannot go through here.
  int16_t choice = static_cast<int16_t>(names.size() - 1), key = 0;
  PickFile(screen, names[1], choice, key, kText, kNormal, kHighlight, kFrame);
  return {choice, key};
}

// Cells run down a column of seven before moving right: k = 8 gives row 11, column 22.
int CellRow(int k) { return 10 + k % 7; }
// Columns start 14 apart, 12 cells for the name and 2 blank, so the five of them start at 8, 22,
// 36, 50 and 64.
int CellColumn(int k) { return 8 + 14 * (k / 7); }

// The 35 cells from firstVisible with the bar on current, and the echo of current's name.
void ExpectWindow(const fakes::TestMachine& t, const std::vector<std::string>& names, int firstVisible,
                  int current) {
  const int count = static_cast<int>(names.size()) - 1;
  for (int k = 0; k < 35; ++k) {
    const int item = firstVisible + k;
    const std::string expected = item <= count ? names[static_cast<size_t>(item)] : std::string(12, ' ');
    ASSERT_EQ(t.Text(CellRow(k), CellColumn(k), 12), expected) << "cell " << k;
    for (int i = 0; i < 12; ++i) {
      ASSERT_EQ(t.Attr(CellRow(k), CellColumn(k) + i), item == current ? kHighlight : kNormal) << "cell " << k;
    }
  }
  const std::string echo = current >= 1 ? names[static_cast<size_t>(current)] : std::string(12, ' ');
  EXPECT_EQ(t.Text(19, 18, 12), echo);
}

TEST(PickFileLayout, OneNameGivesTheWholePictureAndNothingElse) {
  fakes::TestMachine t;
  Screen screen{t.machine, {}};
  const std::vector<std::string> names{"*.mtx", "IRIS.MTX    "};
  t.keys.Push(keys::kEnter);
  const PickResult result = RunPicker(screen, names);
  EXPECT_EQ(result.choice, 1);
  EXPECT_EQ(result.key, 13);

  struct Expected {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
  };
  std::array<std::array<Expected, 81>, 26> screenCells{};
  const auto put = [&](int row, int column, std::string_view text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) {
      screenCells[static_cast<size_t>(row)][static_cast<size_t>(column) + i] = {static_cast<uint8_t>(text[i]), attribute};
    }
  };
  put(7, 7, "1 file(s) found", kText);
  put(9, 6, "\xDA" + std::string(70, '\xC4') + "\xBF", kFrame);
  for (int row = 10; row <= 16; ++row) {
    put(row, 6, "\xB3", kFrame);
    put(row, 7, std::string(70, ' '), kNormal);
    put(row, 77, "\xB3", kFrame);
  }
  put(10, 8, "IRIS.MTX    ", kHighlight);
  put(17, 6, "\xC0" + std::string(70, '\xC4') + "\xD9", kFrame);
  put(19, 7, "Filename : IRIS.MTX    ", kText);
  put(24, 5, "Use cursor keys to select file then press <ENTER>", kText);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Expected& e = screenCells[static_cast<size_t>(row)][static_cast<size_t>(column)];
      ASSERT_EQ(t.Char(row, column), e.character) << row << "," << column;
      ASSERT_EQ(t.Attr(row, column), e.attribute) << row << "," << column;
    }
  }
}

struct PickKeysCase {
  const char* name;
  int count;
  std::vector<KeyEvent> keys;  // the last one ends the picker
  int16_t choice;
  // A typed character is reported as its code, and a key without one as its negated scan code: F1
  // has scan code 59 and gives -59.
  int16_t key;
  // The item in the top left cell. It moves by whole columns of seven, so the cases expect 1, 8 or
  // 15.
  int firstVisible;
};

class PickFileKeysTest : public ::testing::TestWithParam<PickKeysCase> {};

TEST_P(PickFileKeysTest, MovesTheBarScrollsByColumnsAndEnds) {
  const PickKeysCase& c = GetParam();
  fakes::TestMachine t;
  Screen screen{t.machine, {}};
  const std::vector<std::string> names = test::NumberedNames(c.count);
  for (const KeyEvent key : c.keys) t.keys.Push(key);
  const PickResult result = RunPicker(screen, names);
  EXPECT_EQ(result.choice, c.choice);
  EXPECT_EQ(result.key, c.key);
  ExpectWindow(t, names, c.firstVisible, c.choice);
}

std::vector<KeyEvent> Repeat(KeyEvent key, int times, std::vector<KeyEvent> then) {
  std::vector<KeyEvent> script(static_cast<size_t>(times), key);
  script.insert(script.end(), then.begin(), then.end());
  return script;
}

// a is a copy, so it can be extended and returned without changing the caller's script.
std::vector<KeyEvent> Concat(std::vector<KeyEvent> a, const std::vector<KeyEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Up and Down move by one item, Left and Right by seven, stopping at the ends of the list. With 36
// names, 32 Downs reach item 33 and Right aims at 40 but stops at 36; the window then starts at 8,
// putting item 36 at the top of the last column. Four Lefts from there pass 29, 22 and 15 to reach
// 8 without scrolling, and Up to 7 brings the window back to 1. With 60 names, six Rights reach 43
// and the window starts at 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickFileKeysTest,
    ::testing::Values(
        PickKeysCase{"OneNameStays", 1, {keys::kUp, keys::kDown, keys::kLeft, keys::kRight, keys::kEnter}, 1, 13, 1},
        PickKeysCase{"ThirtyFiveAllShown", 35, Repeat(keys::kDown, 35, {keys::kEnter}), 35, 13, 1},
        PickKeysCase{"DownFrom35Scrolls", 36, Repeat(keys::kDown, 35, {keys::kEnter}), 36, 13, 8},
        PickKeysCase{"RightFrom33ClampsAndScrolls", 36, Repeat(keys::kDown, 32, {keys::kRight, keys::kEnter}), 36, 13, 8},
        PickKeysCase{"UpFromTopOfScrolledWindow", 36,
                     Repeat(keys::kDown, 35, {keys::kLeft, keys::kLeft, keys::kLeft, keys::kLeft, keys::kUp, keys::kEnter}),
                     7, 13, 1},
        PickKeysCase{"LeftAtTopOfScrolledWindowStays", 36,
                     Repeat(keys::kDown, 35, {keys::kLeft, keys::kLeft, keys::kLeft, keys::kLeft, keys::kEnter}), 8, 13, 8},
        PickKeysCase{"LeftFromTheFirstColumn", 20, Repeat(keys::kDown, 4, {keys::kLeft, keys::kEnter}), 1, 13, 1},
        PickKeysCase{"LeftFrom12", 20, Repeat(keys::kDown, 11, {keys::kLeft, keys::kEnter}), 5, 13, 1},
        PickKeysCase{"LeftFromScrolledFirstColumnResets", 50,
                     Concat(Repeat(keys::kDown, 35, {}), Repeat(keys::kLeft, 5, {keys::kLeft, keys::kEnter})), 1, 13, 1},
        PickKeysCase{"RightRightScrollsOneColumnEach", 60,
                     Repeat(keys::kRight, 6, {keys::kEnter}), 43, 13, 15},
        PickKeysCase{"Esc", 5, {keys::kDown, keys::kEsc}, 2, 27, 1},
        PickKeysCase{"Letter", 5, {keys::kDown, keys::kDown, KeyEvent::Typed('a')}, 3, 97, 1},
        PickKeysCase{"F1", 5, {keys::kF1}, 1, -59, 1},
        PickKeysCase{"PgDn", 5, {keys::kRight, keys::kPgDn}, 5, -81, 1},
        PickKeysCase{"Home", 5, {keys::kHome}, 1, -71, 1},
        PickKeysCase{"BothCodesZero", 5, {KeyEvent::Typed(0)}, 1, 0, 1}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct CountCase {
  int count;
  const char* line;
};

class PickFileCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(PickFileCountTest, WritesTheCountWithAllItsDigitsAndTheTextBehindTheLast) {
  fakes::TestMachine t;
  Screen screen{t.machine, {}};
  const std::vector<std::string> names = test::NumberedNames(GetParam().count);
  t.keys.Push(keys::kEnter);
  RunPicker(screen, names);
  const std::string line = GetParam().line;
  EXPECT_EQ(t.Text(7, 7, static_cast<int>(line.size()) + 1), line + " ");
  EXPECT_EQ(t.Attr(7, 7 + static_cast<int>(line.size())), 0x07);
}

INSTANTIATE_TEST_SUITE_P(Counts, PickFileCountTest,
                         ::testing::Values(CountCase{1, "1 file(s) found"}, CountCase{9, "9 file(s) found"},
                                           CountCase{10, "10 file(s) found"}, CountCase{999, "999 file(s) found"},
                                           CountCase{1000, "1000 file(s) found"}, CountCase{9999, "9999 file(s) found"},
                                           CountCase{10000, "10000 file(s) found"}, CountCase{12345, "12345 file(s) found"}));

TEST(PickFileRedraw, AMoveRedrawsThirtySixRunsOfTwelveAndANonMoveNothing) {
  fakes::TestMachine t;
  Screen screen{t.machine, {}};
  const std::vector<std::string> names = test::NumberedNames(3);
  const std::vector<KeyEvent> script{keys::kUp,   keys::kDown, keys::kUp,   keys::kDown, keys::kDown,
                                    keys::kDown, keys::kLeft, keys::kRight, keys::kEnter};
  const std::vector<int> bytesAfter{0, 864, 864, 864, 864, 0, 864, 864, 0};
  for (const KeyEvent key : script) t.keys.Push(key);
  test::StoreWatch watch(t);
  RunPicker(screen, names);
  for (size_t i = 0; i < script.size(); ++i) {
    EXPECT_EQ(watch.StoresWith(script.size() - 1 - i), bytesAfter[i]) << "after key " << i;
  }
}

TEST(PickFileNames, ShortNamesArePaddedAndLongOnesCutToTwelve) {
  fakes::TestMachine t;
  Screen screen{t.machine, {}};
  const std::vector<std::string> names{"*.mtx", "A.MTX", "LONGNAME.MTXEXTRA", ""};
  t.keys.Push(keys::kEnter);
  RunPicker(screen, names);
  EXPECT_EQ(t.Text(10, 8, 13), "A.MTX        ");
  EXPECT_EQ(t.Text(11, 8, 13), "LONGNAME.MTX ");
  EXPECT_EQ(t.Text(12, 8, 12), std::string(12, ' '));
  EXPECT_EQ(t.Text(19, 18, 13), "A.MTX        ");
}

TEST(PickFileEmpty, AnEmptyListShowsAnEmptyWindowIgnoresArrowsAndReturnsChoiceZero) {
  fakes::TestMachine t;
  Screen screen{t.machine, {}};
  const std::vector<std::string> names{"*.mtx", "STALE.MTX   "};
  t.keys.PushKeys({keys::kDown, keys::kRight, keys::kLeft, keys::kUp, keys::kEnter});
  test::StoreWatch watch(t);
  int16_t choice = 0, key = 0;
  PickFile(screen, names[1], choice, key, kText, kNormal, kHighlight, kFrame);
  EXPECT_EQ(choice, 0);
  EXPECT_EQ(key, 13);
  EXPECT_EQ(t.Text(7, 7, 15), "0 file(s) found");
  EXPECT_EQ(t.Char(9, 6), 0xDA);
  ExpectWindow(t, {"*.mtx"}, 1, 0);
  for (size_t pending = 0; pending < 5; ++pending) EXPECT_EQ(watch.StoresWith(pending), 0) << pending;
}

TEST(PickFilePage, DrawsOnTheActivePage) {
  fakes::TestMachine t;
  t.machine.video().SetActivePage(2);
  Screen screen{t.machine, {}};
  const std::vector<std::string> names = test::NumberedNames(2);
  t.keys.PushKeys({keys::kDown, keys::kEnter});
  RunPicker(screen, names);
  ExpectWindow(t, names, 1, 2);
  EXPECT_EQ(t.machine.memory().Read8(0xB800, static_cast<uint16_t>((9 * 80 + 7) * 2)), ' ');
}

}  // namespace
}  // namespace rlx::screen
