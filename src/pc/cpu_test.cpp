#include "pc/cpu.h"

#include <gtest/gtest.h>

#include "pc/adapter.h"
#include "pc/bios_data.h"

namespace rlx::pc {
namespace {

constexpr uint16_t kStatus = bios::kColourStatusPort;

class CpuTest : public ::testing::Test {
 protected:
  void WaitWhileRetrace() {
    while (cpu.In(kStatus) & 1) {
    }
  }
  void WaitForRetrace() {
    while ((cpu.In(kStatus) & 1) == 0) {
    }
  }
  AdapterModel adapter{AdapterKind::Cga};
  Cpu cpu{adapter};
};

TEST_F(CpuTest, OtherPortsReadFFh) {
  EXPECT_EQ(cpu.In(0x378), 0xFF);
  cpu.Out(0x3D8, 0x29);
  EXPECT_EQ(cpu.portReads(), 1u);
}

TEST_F(CpuTest, TheSnowFreeProtocolSatisfiesTheQueryForEveryStore) {
  for (int store = 0; store < 5; ++store) {
    WaitWhileRetrace();
    cpu.DisableInterrupts();
    WaitForRetrace();
    EXPECT_TRUE(cpu.RetraceBeganWhileMasked()) << "store " << store;
    cpu.EnableInterrupts();
    EXPECT_FALSE(cpu.RetraceBeganWhileMasked());
  }
}

TEST_F(CpuTest, ARetraceAlreadyUnderWayAtTheMaskDoesNotCount) {
  WaitForRetrace();
  cpu.DisableInterrupts();
  EXPECT_TRUE(adapter.InRetrace());
  EXPECT_FALSE(cpu.RetraceBeganWhileMasked());
  cpu.In(kStatus);  // still the same retrace
  EXPECT_FALSE(cpu.RetraceBeganWhileMasked());
}

TEST_F(CpuTest, TheQueryEndsWithTheRetrace) {
  WaitWhileRetrace();
  cpu.DisableInterrupts();
  WaitForRetrace();
  ASSERT_TRUE(cpu.RetraceBeganWhileMasked());
  WaitWhileRetrace();
  EXPECT_FALSE(cpu.RetraceBeganWhileMasked());
}

TEST_F(CpuTest, ARetraceSeenWithInterruptsEnabledDoesNotCount) {
  WaitWhileRetrace();
  WaitForRetrace();
  cpu.DisableInterrupts();
  EXPECT_FALSE(cpu.RetraceBeganWhileMasked());
}

}  // namespace
}  // namespace rlx::pc
