#include "pc_test_support/test_machine.h"

#include <gtest/gtest.h>

namespace rlx::fakes {
namespace {

TEST(TestMachineTest, ReadsTheActivePageAsTheUserSeesIt) {
  TestMachine t(pc::AdapterKind::Cga);
  t.machine.video().SetActivePage(2);
  t.machine.console().SetColor(0, 7);
  t.machine.console().Locate(25, 78);
  t.machine.console().Write("end");
  EXPECT_EQ(t.Text(25, 78, 3), "end");
  EXPECT_EQ(t.Row(25).substr(77), "end");
  EXPECT_EQ(t.Row(25).size(), 80u);
  EXPECT_EQ(t.Char(25, 80), 'd');
  EXPECT_EQ(t.Attr(25, 80), 0x70);
  EXPECT_EQ(t.Attr(25, 77), 0x07);
  t.machine.video().SetActivePage(0);
  EXPECT_EQ(t.Char(25, 80), ' ');
}

TEST(TestMachineTest, AWaitPastTheScriptEndsTheRun) {
  TestMachine t;
  t.keys.Push(keys::kEsc);
  EXPECT_EQ(t.machine.keyboard().Read(), (pc::BiosKey{27, 0x01}));
  EXPECT_THROW(t.machine.keyboard().Peek(), host::HostShutdown);
}

TEST(TestMachineTest, RedirectionReachesDos) {
  TestMachine plain;
  TestMachine redirected(pc::AdapterKind::VgaColour, true);
  EXPECT_NE(plain.machine.dos().DeviceInformation(1) & 0x80, 0);
  EXPECT_EQ(redirected.machine.dos().DeviceInformation(1) & 0x80, 0);
}

}  // namespace
}  // namespace rlx::fakes
