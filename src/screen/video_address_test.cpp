#include <gtest/gtest.h>

#include "pc/bios_data.h"
#include "screen/toolkit.h"
#include "screen/video_address.h"
#include "pc_test_support/test_machine.h"

namespace rlx::screen {
namespace {

struct AddressCase {
  const char* name;
  uint16_t regenLength;
  uint16_t videoSegment;
  uint8_t page;
  uint8_t columns;
  int row;
  int column;
  uint16_t pageBase;
  uint16_t offset;
};

class AddressingTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressingTest, PageBaseAndCellOffset) {
  const AddressCase& c = GetParam();
  pc::Memory memory;
  // PageParagraphs reads this BIOS word, so it must be in place before the first check.
  memory.Write16(pc::bios::kDataSegment, pc::bios::kRegenLength, c.regenLength);
  EXPECT_EQ(PageBase(c.videoSegment, c.page, PageParagraphs(memory)), c.pageBase);
  EXPECT_EQ(CellOffset(c.row, c.column, BytesPerRow(c.columns)), c.offset);
}

// For page 1, 4096 >> 4 is 0x100 paragraphs, giving 0xB900; row 2, column 3 is 160 + 4 = 164. Page
// 255 adds 0xFF00, and the sum 0x1B700 keeps 0xB700. With 132 columns, 264 bytes per row keep only
// 8 in one byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressingTest,
    ::testing::Values(
        AddressCase{"ColourPage1", 4096, 0xB800, 1, 80, 2, 3, 0xB900, 164},
        AddressCase{"FirstCell", 4096, 0xB800, 0, 80, 1, 1, 0xB800, 0},
        AddressCase{"LastCell", 4096, 0xB000, 0, 80, 25, 80, 0xB000, 3998},
        AddressCase{"FortyColumns", 2048, 0xB800, 3, 40, 2, 1, 0xB980, 80},
        AddressCase{"RegenLowBitsDropped", 4100, 0xB800, 2, 80, 1, 2, 0xBA00, 2},
        AddressCase{"SegmentWraps", 4096, 0xB800, 255, 80, 1, 1, 0xB700, 0},
        AddressCase{"RowFromLowByte", 4096, 0xB800, 0, 80, 258, 1, 0xB800, 160},
        AddressCase{"RowLengthInOneByte", 4096, 0xB800, 0, 132, 2, 1, 0xB800, 8}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(AddressingOnTheMachine, DrawingFollowsTheActivePageTheBiosReports) {
  fakes::TestMachine t(pc::AdapterKind::VgaColour);
  t.machine.video().SetActivePage(1);
  Screen screen{t.machine, {}};
  const int16_t top = 2, left = 3, bottom = 4, right = 5, style = 1, attribute = 23, page = -1;
  DrawBox(screen, top, left, bottom, right, style, attribute, page);
  EXPECT_EQ(t.machine.memory().Read8(0xB900, 164), 0xDA);
  EXPECT_EQ(t.machine.memory().Read8(0xB900, 165), 23);
  EXPECT_EQ(t.machine.memory().Read8(0xB800, 164), ' ');
}

}  // namespace
}  // namespace rlx::screen
