/*
 * Checks the console against a modelled VGA adapter by reading back the cells and the BIOS data
 * area that it writes. The fixture's helpers turn 1-based rows and columns into video memory
 * offsets on the active page, and LabelRows gives each row its own text so that a scroll shows as
 * a label on another row.
 */
#include "pc/console.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/bios_data.h"
#include "pc/memory.h"
#include "pc/video_bios.h"

namespace rlx::pc {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() { video.Reset(); }

  uint16_t Offset(int row, int column) const { return static_cast<uint16_t>(((row - 1) * 80 + (column - 1)) * 2); }
  char Char(int row, int column) const {
    return static_cast<char>(memory.Read8(video.ActivePageSegment(), Offset(row, column)));
  }
  uint8_t Attr(int row, int column) const {
    return memory.Read8(video.ActivePageSegment(), static_cast<uint16_t>(Offset(row, column) + 1));
  }
  std::string Text(int row, int column, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text.push_back(Char(row, column + i));
    return text;
  }
  // Writes "row N" on each of rows 1 to 25.
  void LabelRows() {
    for (int row = 1; row <= 25; ++row) {
      console.Locate(row, 1);
      console.Write("row " + std::to_string(row));
    }
  }
  void ExpectCursor(int row, int column) {
    EXPECT_EQ(console.row(), row);
    EXPECT_EQ(console.column(), column);
  }

  // The order of these members matters: video is built from memory and adapter, and console from
  // memory and video.
  Memory memory;
  AdapterModel adapter{AdapterKind::VgaColour};
  VideoBios video{memory, adapter};
  Console console{memory, video};
};

TEST_F(ConsoleTest, ClearBlanksAllRowsInTheCurrentColoursAndHomesTheCursor) {
  LabelRows();
  console.SetColor(7, 1);
  console.Clear();
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(Text(row, 1, 80), std::string(80, ' ')) << row;
    // Background 1 and foreground 7 give 0x17; the last column shows that the fill reaches the
    // right edge.
    EXPECT_EQ(Attr(row, 80), 0x17) << row;
  }
  ExpectCursor(1, 1);
}

TEST_F(ConsoleTest, TextGoesToTheCursorInTheCurrentAttribute) {
  console.Locate(5, 25);
  console.SetColor(0, 7);
  console.Write("O U T");
  EXPECT_EQ(Text(5, 25, 5), "O U T");
  EXPECT_EQ(Attr(5, 25), 112);
  // Column 30 lies just past the five characters written, so it keeps its old attribute: SetColor
  // recolours nothing already on the screen.
  EXPECT_EQ(Attr(5, 30), 0x07);
  ExpectCursor(5, 30);
  // The word holds the 0-based row in its high byte and the column in its low byte: row 5 is 04h,
  // column 30 is 1Dh.
  EXPECT_EQ(memory.Read16(bios::kDataSegment, bios::kCursorPositions), 0x041D);
}

TEST_F(ConsoleTest, ColoursMakeTheAttribute) {
  struct Case { int foreground, background; uint8_t attribute; };
  // Foreground 23 is 7 plus the blink bit, so 23,1 gives 80h + 10h + 07h = 97h. Background 9 loses
  // its high bit and gives the same as 1.
  for (const Case& c : {Case{7, 0, 0x07}, Case{0, 7, 0x70}, Case{7, 1, 0x17}, Case{6, 7, 0x76},
                        Case{15, 0, 0x0F}, Case{23, 1, 0x97}, Case{7, 9, 0x17}}) {
    console.SetColor(c.foreground, c.background);
    EXPECT_EQ(console.attribute(), c.attribute) << c.foreground << "," << c.background;
  }
}

TEST_F(ConsoleTest, ALineEndOnRow24ScrollsRows1To24AndLeavesRow25) {
  LabelRows();
  console.Locate(24, 10);
  console.LineEnd();
  ExpectCursor(24, 1);
  EXPECT_EQ(Text(1, 1, 5), "row 2");
  EXPECT_EQ(Text(23, 1, 6), "row 24");
  EXPECT_EQ(Text(24, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Text(25, 1, 6), "row 25");
}

TEST_F(ConsoleTest, ALineEndOnRow25ScrollsRows1To24AndMovesToRow24) {
  LabelRows();
  console.Locate(25, 7);
  console.LineEnd();
  ExpectCursor(24, 1);
  EXPECT_EQ(Text(23, 1, 6), "row 24");
  EXPECT_EQ(Text(24, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Text(25, 1, 6), "row 25");
  console.Write("after");
  EXPECT_EQ(Text(24, 1, 5), "after");
}

TEST_F(ConsoleTest, TheCharacterAfterColumn80GoesToTheNextRow) {
  console.Locate(3, 79);
  console.Write("ab");
  ExpectCursor(3, 81);
  EXPECT_EQ(memory.Read16(bios::kDataSegment, bios::kCursorPositions), 0x024F);  // shown at column 80
  console.Write("c");
  EXPECT_EQ(Text(3, 79, 2), "ab");
  EXPECT_EQ(Char(4, 1), 'c');
  ExpectCursor(4, 2);
}

TEST_F(ConsoleTest, ALineEndRightAfterColumn80MovesDownOnce) {
  console.Locate(3, 1);
  // Eighty characters leave the cursor waiting at column 81 of row 3; had it wrapped at once, the
  // line end would finish on row 5.
  console.Write(std::string(80, 'x'));
  console.LineEnd();
  ExpectCursor(4, 1);
  console.Write("next");
  EXPECT_EQ(Text(4, 1, 4), "next");
}

TEST_F(ConsoleTest, AWrapOnRow24ScrollsAsALineEndWould) {
  LabelRows();
  console.Locate(24, 80);
  console.Write("yz");
  ExpectCursor(24, 2);
  // The y was written on row 24; the wrap before z scrolled it up to row 23.
  EXPECT_EQ(Char(23, 80), 'y');
  EXPECT_EQ(Char(24, 1), 'z');
  EXPECT_EQ(Text(1, 1, 5), "row 2");
  EXPECT_EQ(Text(25, 1, 6), "row 25");
}

TEST_F(ConsoleTest, LocateKeepsTheCursorOnTheScreen) {
  console.Locate(0, 100);
  ExpectCursor(1, 80);
  console.Locate(30, -4);
  ExpectCursor(25, 1);
}

TEST_F(ConsoleTest, CursorVisibilityIsKeptInTheDataArea) {
  console.SetCursorVisible(false);
  EXPECT_FALSE(video.CursorVisible());
  EXPECT_FALSE(console.cursorVisible());
  console.SetCursorVisible(true);
  EXPECT_TRUE(video.CursorVisible());
}

TEST_F(ConsoleTest, WritesGoToTheActivePage) {
  video.SetActivePage(1);
  console.Locate(1, 1);
  console.Write("P1");
  // Page 1 starts 1000h bytes after page 0, which is segment B900h.
  EXPECT_EQ(memory.Read8(0xB900, 0), 'P');
  EXPECT_EQ(memory.Read8(0xB800, 0), ' ');
  // Two characters from column 1 leave the cursor at column 3, which the BIOS counts as 2.
  EXPECT_EQ(video.GetCursorPosition(1).column, 2);
}

}  // namespace
}  // namespace rlx::pc
