#include "pc/cpu.h"

#include <gtest/gtest.h>

#include "pc/adapter.h"
#include "pc/bios_data.h"

namespace rlx::pc {
namespace {

// The processor reaches the adapter's status port through the port bus; no other port answers.
TEST(CpuTest, PortsAreTheAdapters) {
  AdapterModel adapter{AdapterKind::Cga};
  Cpu cpu{adapter};
  EXPECT_EQ(cpu.In(0x378), 0xFF);
  cpu.Out(0x3D8, 0x29);
  EXPECT_EQ(cpu.In(bios::kColourStatusPort) & 0xF0, 0xF0);
  EXPECT_EQ(cpu.In(bios::kMonoStatusPort), 0xFF);
  EXPECT_TRUE(cpu.InterruptsEnabled());
  cpu.DisableInterrupts();
  EXPECT_FALSE(cpu.InterruptsEnabled());
}

}  // namespace
}  // namespace rlx::pc
