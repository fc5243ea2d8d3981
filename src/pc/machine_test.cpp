#include "pc/machine.h"

#include <gtest/gtest.h>

#include "pc/bios_data.h"
#include "pc_test_support/test_machine.h"

namespace rlx::pc {
namespace {

TEST(MachineTest, PrinterPortWordFollowsTheHostPrinter) {
  for (const bool present : {true, false}) {
    fakes::ScriptedKeys keys;
    fakes::RecordingDisplay display;
    fakes::MemoryFileSystem files;
    fakes::RecordingPrinter printer;
    fakes::FixedClock clock;
    fakes::RecordingSpeaker speaker(&clock);
    printer.SetPresent(present);
    Machine machine(HostServices{keys, display, files, printer, clock, speaker});
    EXPECT_EQ(machine.memory().Read16(bios::kDataSegment, bios::kPrinterPort1), present ? 0x378 : 0);
  }
}

TEST(MachineTest, StartsInTheAdaptersTextModeWithPage0) {
  fakes::TestMachine t(AdapterKind::Hercules);
  EXPECT_EQ(t.machine.memory().Read8(bios::kDataSegment, bios::kCrtPort), 0xB4);
  EXPECT_EQ(t.machine.video().GetMode().mode, 7);
  EXPECT_EQ(t.machine.video().ActivePageSegment(), 0xB000);
  EXPECT_EQ(t.Row(25), std::string(80, ' '));
}

TEST(MachineTest, TheViewIsTheActivePageInVideoMemory) {
  fakes::TestMachine t(AdapterKind::McgaMono);
  t.machine.video().SetActivePage(1);
  t.machine.console().Locate(2, 3);
  t.machine.console().Write("ok");
  t.machine.console().SetCursorVisible(false);
  const host::ScreenView view = t.machine.View();
  EXPECT_EQ(view.cells.data(), t.machine.memory().Data() + 0xB9000);
  EXPECT_EQ(view.cells.size(), 80u * 25u * 2u);
  EXPECT_EQ(view.cells[164], 'o');
  EXPECT_EQ(view.cursorRow, 1);
  EXPECT_EQ(view.cursorColumn, 4);
  EXPECT_FALSE(view.cursorVisible);
  EXPECT_TRUE(view.monochrome);
  t.machine.memory().Write8(0xB900, 0, 'Z');  // no copy: a store shows at once
  EXPECT_EQ(view.cells[0], 'Z');
}

TEST(MachineTest, AKeyWaitShowsThePictureFirst) {
  fakes::TestMachine t;
  t.machine.console().Write("before the key");
  t.keys.PushChar('y');
  EXPECT_EQ(t.display.showCount(), 0);
  t.machine.keyboard().Read();
  EXPECT_EQ(t.display.showCount(), 1);
  EXPECT_EQ(t.display.Text(1, 1, 14), "before the key");
  EXPECT_FALSE(t.display.last().monochrome);
}

}  // namespace
}  // namespace rlx::pc
