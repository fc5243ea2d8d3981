#include <gtest/gtest.h>

#include <set>
#include <string>

#include "screen_test_support/store_watch.h"
#include "screen/toolkit.h"
#include "pc_test_support/test_machine.h"

namespace rlx::screen {
namespace {

using pc::AdapterKind;

// Every cell of every page gets character '.' and an attribute from its position, so a test can
// tell a kept attribute from a stored one and an untouched cell from a drawn one.
uint8_t PatternAttr(int row, int column) { return static_cast<uint8_t>(row * 7 + column); }

void FillPages(fakes::TestMachine& t) {
  for (int page = 0; page < t.machine.adapter().pageCount(); ++page) {
    const auto segment = static_cast<uint16_t>(t.machine.adapter().videoSegment() + page * 0x100);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const auto offset = static_cast<uint16_t>(((row - 1) * 80 + column - 1) * 2);
        t.machine.memory().Write8(segment, offset, '.');
        t.machine.memory().Write8(segment, static_cast<uint16_t>(offset + 1), PatternAttr(row, column));
      }
    }
  }
}

class DrawBoxTest : public ::testing::Test {
 protected:
  DrawBoxTest() { FillPages(t); }
  fakes::TestMachine t{AdapterKind::VgaColour};
  Screen screen{t.machine, {}};
};

TEST_F(DrawBoxTest, OutputControlFrameStoresFortyTwoCharactersAndKeepsAttributes) {
  test::StoreWatch watch(t);
  DrawBox(screen, 7, 30, 13, 45, 1, -1, -1);

  // The top and bottom lines have 16 cells each, and the 5 rows between them have 2 each: 32 + 10
  // = 42. The attribute -1 has the low byte 255, so no attribute bytes are added.
  EXPECT_EQ(watch.addresses.size(), 42u);  // character bytes only
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      uint8_t expected = '.';
      const bool top = row == 7, bottom = row == 13, left = column == 30, right = column == 45;
      const bool onRows = row >= 7 && row <= 13, onColumns = column >= 30 && column <= 45;
      // The order of these tests matters: a corner lies on both a line and a side, so the corner
      // checks come last and overrule the others.
      if ((top || bottom) && onColumns) expected = 0xC4;
      if ((left || right) && onRows) expected = 0xB3;
      if (top && left) expected = 0xDA;
      if (top && right) expected = 0xBF;
      if (bottom && left) expected = 0xC0;
      if (bottom && right) expected = 0xD9;
      ASSERT_EQ(t.Char(row, column), expected) << row << "," << column;
      ASSERT_EQ(t.Attr(row, column), PatternAttr(row, column)) << row << "," << column;
    }
  }
}

struct StyleCase {
  int16_t frameStyle;
  uint8_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};

class FrameStyleTest : public DrawBoxTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(FrameStyleTest, DrawsTheSixPartsOfItsCharacterSet) {
  const StyleCase& c = GetParam();
  DrawBox(screen, 2, 3, 5, 7, c.frameStyle, 23, -1);
  EXPECT_EQ(t.Char(2, 3), c.topLeft);
  EXPECT_EQ(t.Char(2, 7), c.topRight);
  EXPECT_EQ(t.Char(5, 3), c.bottomLeft);
  EXPECT_EQ(t.Char(5, 7), c.bottomRight);
  for (int column = 4; column <= 6; ++column) {
    EXPECT_EQ(t.Char(2, column), c.horizontal);
    EXPECT_EQ(t.Char(5, column), c.horizontal);
  }
  for (int row = 3; row <= 4; ++row) {
    EXPECT_EQ(t.Char(row, 3), c.vertical);
    EXPECT_EQ(t.Char(row, 7), c.vertical);
    // The middle column belongs to the inside of the box, which must keep both its character and
    // its attribute.
    EXPECT_EQ(t.Char(row, 5), '.');
    EXPECT_EQ(t.Attr(row, 5), PatternAttr(row, 5));
  }
  EXPECT_EQ(t.Attr(2, 3), 23);
  EXPECT_EQ(t.Attr(4, 7), 23);
}

// Only the low byte of the style counts: 257 is 0x0101 and draws the single line of style 1. The
// values 0, 5 and 219 name no set, so the number itself is the character for all six parts.
INSTANTIATE_TEST_SUITE_P(
    Styles, FrameStyleTest,
    ::testing::Values(StyleCase{1, 0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9},
                      StyleCase{2, 0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC},
                      StyleCase{3, 0xCD, 0xB3, 0xD5, 0xB8, 0xD4, 0xBE},
                      StyleCase{4, 0xC4, 0xBA, 0xD6, 0xB7, 0xD3, 0xBD},
                      StyleCase{257, 0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9},
                      StyleCase{0, 0, 0, 0, 0, 0, 0},
                      StyleCase{219, 219, 219, 219, 219, 219, 219},
                      StyleCase{5, 5, 5, 5, 5, 5, 5}));

TEST_F(DrawBoxTest, SmallestBoxStoresEightCellsAndLeavesTheInteriorCell) {
  test::StoreWatch watch(t);
  DrawBox(screen, 10, 10, 12, 12, 2, 23, -1);
  // A 3 by 3 box has 8 cells on its frame, and each takes two stores because attribute 23 is
  // written with the character.
  EXPECT_EQ(watch.addresses.size(), 16u);
  EXPECT_EQ(t.Char(11, 11), '.');
  EXPECT_EQ(t.Attr(11, 11), PatternAttr(11, 11));
}

struct AttributeCase {
  int16_t attribute;
  // True if the cells must still show the pattern's attributes after the call.
  bool kept;
};

class BoxAttributeTest : public DrawBoxTest, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(BoxAttributeTest, OnlyTheLowByteCountsAnd255KeepsTheScreensAttributes) {
  DrawBox(screen, 3, 3, 5, 6, 1, GetParam().attribute, -1);
  // One cell from each kind of place on the frame: a corner, the top line, the right side and the
  // bottom line.
  for (const auto& [row, column] : {std::pair{3, 3}, {3, 5}, {4, 6}, {5, 4}}) {
    const uint8_t expected = GetParam().kept ? PatternAttr(row, column) : static_cast<uint8_t>(GetParam().attribute & 0xFF);
    EXPECT_EQ(t.Attr(row, column), expected) << row << "," << column;
  }
}

// As a 16-bit value -1 is 0xFFFF, so its low byte is 255 and it keeps the attributes just as 255
// does. 0x0170 stores 0x70, and 0 is stored like an ordinary attribute.
INSTANTIATE_TEST_SUITE_P(Attributes, BoxAttributeTest,
                         ::testing::Values(AttributeCase{-1, true}, AttributeCase{255, true},
                                           AttributeCase{23, false}, AttributeCase{0x0170, false},
                                           AttributeCase{0, false}));

struct PageCase {
  const char* name;
  int16_t page;
  int drawnPage;  // -1: nothing drawn anywhere
};

class BoxPageTest : public DrawBoxTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(BoxPageTest, DrawsOnTheNamedPageOrTheActiveOne) {
  // Moves the active page away from 0, so that drawing on the active page can be told from drawing
  // on page 0.
  t.machine.video().SetActivePage(1);
  test::StoreWatch watch(t);
  DrawBox(screen, 1, 1, 3, 3, 1, 7, GetParam().page);
  if (GetParam().drawnPage < 0) {
    EXPECT_TRUE(watch.addresses.empty());
    return;
  }
  ASSERT_EQ(watch.addresses.size(), 16u);
  // Page 7, for example, starts at 0xB8000 + 7 * 4096 = 0xBF000.
  const uint32_t pageStart = 0xB8000 + static_cast<uint32_t>(GetParam().drawnPage) * 4096;
  for (const uint32_t linear : watch.addresses) {
    EXPECT_GE(linear, pageStart);
    EXPECT_LT(linear, pageStart + 4000);
  }
  // The box begins at row 1, column 1, so the page's first byte must be the top left corner.
  EXPECT_EQ(t.machine.memory().ReadLinear(pageStart), 0xDA);
}

// Only -1 stands for the active page; other values are cut to their low byte. So 256 means page 0,
// while -2 means page 254, which the adapter lacks, as it lacks page 8.
INSTANTIATE_TEST_SUITE_P(Pages, BoxPageTest,
                         ::testing::Values(PageCase{"Active", -1, 1}, PageCase{"PageZero", 0, 0},
                                           PageCase{"LowByteOf256", 256, 0}, PageCase{"PageSeven", 7, 7},
                                           PageCase{"MinusTwoIsPage254", -2, -1}, PageCase{"PageEight", 8, -1}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(BoxPageOnMonochrome, APageTheAdapterLacksGetsNothing) {
  fakes::TestMachine t(AdapterKind::Mda);
  Screen screen{t.machine, {}};
  test::StoreWatch watch(t);
  DrawBox(screen, 1, 1, 3, 3, 1, 7, 1);
  EXPECT_TRUE(watch.addresses.empty());
}

struct LimitCase {
  const char* name;
  int16_t top, left, bottom, right;
  int storedCells;
};

class BoxLimitTest : public DrawBoxTest, public ::testing::WithParamInterface<LimitCase> {};

// Boxes outside the limits never store outside the active page; those too small or inverted
// store nothing, those reaching beyond the screen are drawn where they lie on it.
TEST_P(BoxLimitTest, StoresOnlyOnTheScreen) {
  const LimitCase& c = GetParam();
  test::StoreWatch watch(t);
  DrawBox(screen, c.top, c.left, c.bottom, c.right, 1, 23, -1);
  // Cells are counted twice because attribute 23 is stored beside each character.
  EXPECT_EQ(static_cast<int>(watch.addresses.size()), 2 * c.storedCells);
  for (const uint32_t linear : watch.addresses) {
    EXPECT_GE(linear, 0xB8000u);
    EXPECT_LT(linear, 0xB8000u + 4000);
  }
}

// WholeScreenAndMore stores nothing because all four of its lines lie off the screen and the
// inside is never filled. ExactlyTheScreen has two full rows of 80 cells and two side cells on
// each of the 23 rows between, 206 in all.
INSTANTIATE_TEST_SUITE_P(
    Limits, BoxLimitTest,
    ::testing::Values(LimitCase{"TwoRows", 5, 5, 6, 9, 0}, LimitCase{"TwoColumns", 5, 5, 9, 6, 0},
                      LimitCase{"Inverted", 9, 9, 5, 5, 0}, LimitCase{"OneCell", 5, 5, 5, 5, 0},
                      LimitCase{"PastRightAndBottom", 23, 78, 27, 84, 3 + 2},  // row 23: 78-80; rows 24-25: column 78
                      LimitCase{"BeforeLeftAndTop", -2, -3, 2, 2, 2 + 1},      // row 2: columns 1-2; row 1: column 2
                      LimitCase{"WholeScreenAndMore", -100, -100, 200, 300, 0},
                      LimitCase{"ExactlyTheScreen", 1, 1, 25, 80, 2 * 80 + 2 * 23}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace rlx::screen
