#include "pc_test_support/watched_adapter.h"

#include <gtest/gtest.h>

#include "pc/bios_data.h"
#include "pc/cpu.h"

namespace rlx::fakes {
namespace {

constexpr uint16_t kStatus = pc::bios::kColourStatusPort;

// The snow test trusts this query: it must hold only for a retrace that began while masked.
class RetraceQueryTest : public ::testing::Test {
 protected:
  RetraceQueryTest() { adapter.WatchInterrupts(cpu); }
  void WaitWhileRetrace() {
    while (cpu.In(kStatus) & 1) {
    }
  }
  void WaitForRetrace() {
    while ((cpu.In(kStatus) & 1) == 0) {
    }
  }
  WatchedAdapter adapter{pc::AdapterKind::Cga};
  pc::Cpu cpu{adapter};
};

TEST_F(RetraceQueryTest, TheSnowFreeProtocolSatisfiesTheQueryForEveryStore) {
  for (int store = 0; store < 5; ++store) {
    WaitWhileRetrace();
    cpu.DisableInterrupts();
    WaitForRetrace();
    EXPECT_TRUE(adapter.RetraceBeganWhileMasked()) << "store " << store;
    cpu.EnableInterrupts();
    EXPECT_FALSE(adapter.RetraceBeganWhileMasked());
  }
}

TEST_F(RetraceQueryTest, ARetraceAlreadyUnderWayAtTheMaskDoesNotCount) {
  WaitForRetrace();
  cpu.DisableInterrupts();
  EXPECT_TRUE(adapter.InRetrace());
  EXPECT_FALSE(adapter.RetraceBeganWhileMasked());
  cpu.In(kStatus);  // still the same retrace
  EXPECT_FALSE(adapter.RetraceBeganWhileMasked());
}

TEST_F(RetraceQueryTest, TheQueryEndsWithTheRetrace) {
  WaitWhileRetrace();
  cpu.DisableInterrupts();
  WaitForRetrace();
  ASSERT_TRUE(adapter.RetraceBeganWhileMasked());
  WaitWhileRetrace();
  EXPECT_FALSE(adapter.RetraceBeganWhileMasked());
}

TEST_F(RetraceQueryTest, ARetraceSeenWithInterruptsEnabledDoesNotCount) {
  WaitWhileRetrace();
  WaitForRetrace();
  cpu.DisableInterrupts();
  EXPECT_FALSE(adapter.RetraceBeganWhileMasked());
}

TEST_F(RetraceQueryTest, CountsEveryReadAndOnlyStatusReadsMoveTheBeam) {
  cpu.In(0x378);
  cpu.In(pc::bios::kMonoStatusPort);
  cpu.In(kStatus);
  EXPECT_EQ(adapter.portReads(), 3u);
  EXPECT_EQ(adapter.statusReads(), 2u);
}

}  // namespace
}  // namespace rlx::fakes
