#include "pc/video_bios.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/bios_data.h"
#include "pc/memory.h"

namespace rlx::pc {
namespace {

class VideoBiosTest : public ::testing::Test {
 protected:
  VideoBiosTest() { video.Reset(); }

  // Fills each row of the active page with its own letter, A for row 0, in attribute 1Eh.
  void FillRows() {
    const uint16_t segment = video.ActivePageSegment();
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        memory.Write16(segment, Offset(row, column), static_cast<uint16_t>(0x1E00 | ('A' + row)));
      }
    }
  }
  static uint16_t Offset(int row, int column) { return static_cast<uint16_t>((row * 80 + column) * 2); }
  uint16_t Cell(int row, int column) { return memory.Read16(video.ActivePageSegment(), Offset(row, column)); }
  char Char(int row, int column) { return static_cast<char>(Cell(row, column) & 0xFF); }

  Memory memory;
  AdapterModel adapter{AdapterKind::VgaColour};
  VideoBios video{memory, adapter};
};

TEST_F(VideoBiosTest, ResetFillsTheDataArea) {
  EXPECT_EQ(memory.Read8(bios::kDataSegment, bios::kVideoMode), 3);
  EXPECT_EQ(memory.Read16(bios::kDataSegment, bios::kColumns), 80);
  EXPECT_EQ(memory.Read16(bios::kDataSegment, bios::kRegenLength), 4096);
  EXPECT_EQ(memory.Read8(bios::kDataSegment, bios::kActivePage), 0);
  EXPECT_EQ(memory.Read16(bios::kDataSegment, bios::kCrtPort), 0x3D4);
  EXPECT_EQ(memory.Read8(bios::kDataSegment, bios::kCrtPort), 0xD4);
  const auto mode = video.GetMode();
  EXPECT_EQ(mode.mode, 3);
  EXPECT_EQ(mode.columns, 80);
  EXPECT_EQ(mode.activePage, 0);
  EXPECT_EQ(Cell(24, 79), 0x0720);
  EXPECT_TRUE(video.CursorVisible());
}

TEST(VideoBiosMonoTest, MonochromeAdapterPutsB4hAndUsesB000h) {
  Memory memory;
  AdapterModel adapter(AdapterKind::Mda);
  VideoBios video(memory, adapter);
  video.Reset();
  EXPECT_EQ(memory.Read8(bios::kDataSegment, bios::kCrtPort), 0xB4);
  EXPECT_EQ(video.GetMode().mode, 7);
  EXPECT_EQ(video.ActivePageSegment(), 0xB000);
  video.SetActivePage(1);  // the card has one page
  EXPECT_EQ(video.GetMode().activePage, 0);
}

TEST_F(VideoBiosTest, PageOneLiesAtB900h) {
  EXPECT_EQ(video.ActivePageSegment(), 0xB800);
  video.SetActivePage(1);
  EXPECT_EQ(video.GetMode().activePage, 1);
  EXPECT_EQ(video.ActivePageSegment(), 0xB900);
  EXPECT_EQ(memory.Read16(bios::kDataSegment, bios::kPageStart), 4096);
  video.SetActivePage(8);  // beyond the adapter's pages: ignored
  EXPECT_EQ(video.GetMode().activePage, 1);
}

TEST_F(VideoBiosTest, ScrollMovesTheWindowOnlyAndBlanksItsBottom) {
  FillRows();
  video.ScrollUp(2, 0x70, 3, 10, 8, 20);
  EXPECT_EQ(Char(3, 10), 'F');
  EXPECT_EQ(Char(6, 20), 'I');
  EXPECT_EQ(Cell(7, 15), 0x7020);
  EXPECT_EQ(Cell(8, 20), 0x7020);
  EXPECT_EQ(Char(3, 9), 'D');   // left of the window
  EXPECT_EQ(Char(3, 21), 'D');  // right of it
  EXPECT_EQ(Char(9, 15), 'J');  // below it
}

TEST_F(VideoBiosTest, ZeroLinesOrMoreThanTheWindowClearsIt) {
  for (const int lines : {0, 7, 200}) {
    FillRows();
    video.ScrollUp(static_cast<uint8_t>(lines), 0x17, 9, 6, 15, 75);
    EXPECT_EQ(Cell(9, 6), 0x1720) << lines;
    EXPECT_EQ(Cell(15, 75), 0x1720) << lines;
    EXPECT_EQ(Char(8, 6), 'I') << lines;
    EXPECT_EQ(Char(16, 6), 'Q') << lines;
    EXPECT_EQ(Char(9, 5), 'J') << lines;
  }
}

TEST_F(VideoBiosTest, ScrollWorksOnTheActivePage) {
  video.SetActivePage(1);
  FillRows();
  video.ScrollUp(0, 0x07, 0, 0, 24, 79);
  EXPECT_EQ(Cell(0, 0), 0x0720);
  video.SetActivePage(0);
  EXPECT_EQ(Cell(0, 0), 0x0720);
  memory.Write8(0xB900, 0, 'Z');
  EXPECT_EQ(Char(0, 0), ' ');
}

TEST_F(VideoBiosTest, AWindowPastTheScreenIsCutAtItsEdge) {
  FillRows();
  video.ScrollUp(0, 0x07, 20, 70, 60, 200);
  EXPECT_EQ(Cell(24, 79), 0x0720);
  EXPECT_EQ(Cell(20, 70), 0x0720);
  EXPECT_EQ(Char(19, 79), 'T');
  EXPECT_EQ(Char(20, 69), 'U');
  video.SetActivePage(1);
  EXPECT_EQ(Cell(0, 0), 0x0720);  // nothing ran over into the next page
}

TEST_F(VideoBiosTest, CursorsAreKeptPerPageInTheDataArea) {
  video.SetCursorPosition(0, 4, 9);
  video.SetCursorPosition(1, 24, 79);
  EXPECT_EQ(memory.Read16(bios::kDataSegment, bios::kCursorPositions), 0x0409);
  EXPECT_EQ(video.GetCursorPosition(1).row, 24);
  EXPECT_EQ(video.GetCursorPosition(1).column, 79);
  video.SetCursorVisible(false);
  EXPECT_FALSE(video.CursorVisible());
  video.SetCursorVisible(true);
  EXPECT_TRUE(video.CursorVisible());
}

}  // namespace
}  // namespace rlx::pc
