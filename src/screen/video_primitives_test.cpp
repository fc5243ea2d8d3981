#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "pc/bios_data.h"
#include "screen_test_support/store_watch.h"
#include "screen/toolkit.h"
#include "screen/video_primitives.h"
#include "pc_test_support/test_machine.h"

namespace rlx::screen {
namespace {

using pc::AdapterKind;
using pc::FarPtr;

constexpr FarPtr kDestination{0xB800, 0x0100};
// No case stores this value, so a byte that still holds it was not written.
constexpr uint8_t kUntouched = 0xEE;

struct PrimitiveCase {
  const char* name;
  std::function<FarPtr(pc::Machine&, FarPtr, uint16_t snowPort)> call;
  std::vector<uint8_t> stored;  // the bytes from the destination on
  uint16_t advance;
  // A cell's two bytes are one store, so "AB" has four bytes but two single stores.
  int singleStores;  // cells, or the one byte
};

// A function-local static is built on first use, so the list is ready when the suite below asks
// for its size during static initialization.
const std::vector<PrimitiveCase>& PrimitiveCases() {
  static const std::vector<PrimitiveCase> cases{
      {"Text", [](auto& m, FarPtr d, uint16_t s) { return VideoPutText(m, d, s, 0x1F, "AB"); },
       {'A', 0x1F, 'B', 0x1F}, 4, 2},
      {"EmptyText", [](auto& m, FarPtr d, uint16_t s) { return VideoPutText(m, d, s, 0x1F, ""); }, {}, 0, 0},
      {"Fill", [](auto& m, FarPtr d, uint16_t s) { return VideoFill(m, d, s, Cell{'*', 0x70}, 3); },
       {'*', 0x70, '*', 0x70, '*', 0x70}, 6, 3},
      {"EmptyFill", [](auto& m, FarPtr d, uint16_t s) { return VideoFill(m, d, s, Cell{'*', 0x70}, 0); }, {}, 0, 0},
      {"Byte", [](auto& m, FarPtr d, uint16_t s) { return VideoPutByte(m, d, s, 'Z'); }, {'Z'}, 1, 1},
      {"Cell", [](auto& m, FarPtr d, uint16_t s) { return VideoPutCell(m, d, s, Cell{'Q', 0x17}); },
       {'Q', 0x17}, 2, 1},
  };
  return cases;
}

// The parameters are an index into PrimitiveCases and whether to pass a snow port.
class PrimitiveTest : public ::testing::TestWithParam<std::tuple<size_t, bool>> {};

// Without a snow port the store is immediate and reads no port; with one (the colour graphics
// adapter) every byte lands with interrupts masked inside a retrace that began while masked, each
// single store in a retrace of its own, and interrupts are on again afterwards.
TEST_P(PrimitiveTest, StoresAdvancesAndTimesEachStore) {
  const auto& [index, withSnowPort] = GetParam();
  const PrimitiveCase& c = PrimitiveCases()[index];
  fakes::TestMachine t(withSnowPort ? AdapterKind::Cga : AdapterKind::VgaColour);
  pc::Machine& m = t.machine;
  for (int i = 0; i < 16; ++i) {
    m.memory().Write8(kDestination.segment, static_cast<uint16_t>(kDestination.offset + i), kUntouched);
  }

  int stores = 0, unsafeStores = 0;
  std::set<uint32_t> retraces;
  t.stores.Watch(test::kVideoFirst, test::kVideoLast, [&](uint32_t) {
    ++stores;
    if (m.cpu().InterruptsEnabled() || !t.adapter.RetraceBeganWhileMasked()) ++unsafeStores;
    retraces.insert(t.adapter.statusReads() / (pc::AdapterModel::kOutOfRetraceReads + pc::AdapterModel::kRetraceReads));
  });
  const uint32_t readsBefore = t.adapter.portReads();
  const FarPtr end = c.call(m, kDestination, withSnowPort ? pc::bios::kColourStatusPort : 0);
  t.stores.Stop();

  EXPECT_EQ(end, (FarPtr{kDestination.segment, static_cast<uint16_t>(kDestination.offset + c.advance)}));
  for (size_t i = 0; i < c.stored.size(); ++i) {
    EXPECT_EQ(m.memory().Read8(kDestination.segment, static_cast<uint16_t>(kDestination.offset + i)), c.stored[i]) << i;
  }
  EXPECT_EQ(m.memory().Read8(kDestination.segment, static_cast<uint16_t>(kDestination.offset + c.stored.size())), kUntouched);
  EXPECT_EQ(stores, static_cast<int>(c.stored.size()));
  if (withSnowPort) {
    EXPECT_EQ(unsafeStores, 0);
    EXPECT_EQ(static_cast<int>(retraces.size()), c.singleStores);
    EXPECT_TRUE(m.cpu().InterruptsEnabled());
  } else {
    EXPECT_EQ(t.adapter.portReads(), readsBefore);
  }
}

// Six cases, each with and without a snow port, make twelve tests.
INSTANTIATE_TEST_SUITE_P(Primitives, PrimitiveTest,
                         ::testing::Combine(::testing::Range<size_t>(0, PrimitiveCases().size()), ::testing::Bool()),
                         [](const auto& testInfo) {
                           return std::string(PrimitiveCases()[std::get<0>(testInfo.param)].name) +
                                  (std::get<1>(testInfo.param) ? "WithSnowPort" : "AtOnce");
                         });

TEST(PrimitiveOffsets, TheDestinationWrapsWithinItsSegment) {
  fakes::TestMachine t;
  const FarPtr end = VideoPutText(t.machine, FarPtr{0xB800, 0xFFFE}, 0, 0x07, "AB");
  EXPECT_EQ(end, (FarPtr{0xB800, 0x0002}));
  EXPECT_EQ(t.machine.memory().Read8(0xB800, 0), 'B');
}

TEST(SnowPortStuck, AStatusPortThatNeverChangesDoesNotHoldTheStoreForEver) {
  fakes::TestMachine t(AdapterKind::Cga);
  constexpr uint16_t kSilentPort = 0x2FF;  // reads FFh: bit 0 always set
  VideoPutCell(t.machine, kDestination, kSilentPort, Cell{'Q', 0x17});
  EXPECT_EQ(t.machine.memory().Read16(kDestination.segment, kDestination.offset), 0x1751);
  EXPECT_TRUE(t.machine.cpu().InterruptsEnabled());
}

// The drawing routines on the colour graphics adapter: every store they make themselves is
// snow-free. The picker's window is cleared once through the BIOS, which times its own stores.
struct DrawingCase {
  const char* name;
  std::function<void(Screen&, fakes::TestMachine&)> draw;
  int biosClearBytes;
};

class SnowFreeDrawingTest : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(SnowFreeDrawingTest, EveryToolkitStoreWaitsForARetraceWithInterruptsMasked) {
  fakes::TestMachine t(AdapterKind::Cga);
  Screen screen{t.machine, {}};
  pc::Machine& m = t.machine;
  t.keys.PushKeys({fakes::keys::kDown, fakes::keys::kEnter});
  int stores = 0;
  std::vector<uint32_t> unmasked;
  t.stores.Watch(test::kVideoFirst, test::kVideoLast, [&](uint32_t linear) {
    ++stores;
    if (m.cpu().InterruptsEnabled() || !t.adapter.RetraceBeganWhileMasked()) unmasked.push_back(linear);
  });
  GetParam().draw(screen, t);
  t.stores.Stop();

  EXPECT_GT(stores, GetParam().biosClearBytes);
  ASSERT_EQ(static_cast<int>(unmasked.size()), GetParam().biosClearBytes);
  for (const uint32_t linear : unmasked) {  // only the picker's window, rows 10-16, columns 7-76
    const uint32_t cell = (linear - 0xB8000) / 2;
    EXPECT_GE(cell / 80 + 1, 10u);
    EXPECT_LE(cell / 80 + 1, 16u);
    EXPECT_GE(cell % 80 + 1, 7u);
    EXPECT_LE(cell % 80 + 1, 76u);
  }
  EXPECT_TRUE(m.cpu().InterruptsEnabled());
}

// Element 0 is a placeholder, since the routines are given the first item and read on from there.
const std::vector<std::string> kMenuItems{"", "Screen     ", "Printer    ", "Disk File  "};
const std::vector<std::string> kNames = test::NumberedNames(3);

INSTANTIATE_TEST_SUITE_P(
    Routines, SnowFreeDrawingTest,
    ::testing::Values(
        DrawingCase{"BoxKeepingAttributes",
                    [](Screen& s, fakes::TestMachine&) {
                      DrawBox(s, 7, 30, 13, 45, 1, -1, -1);
                    },
                    0},
        DrawingCase{"BoxWithAttribute",
                    [](Screen& s, fakes::TestMachine&) { DrawBox(s, 2, 2, 6, 20, 2, 23, -1); }, 0},
        DrawingCase{"Menu",
                    [](Screen& s, fakes::TestMachine&) {
                      int16_t choice = 3, key = 0;
                      MenuSelect(s, kMenuItems[1], 1, choice, key, 23, 112, 3, 1, 3, 9, 33);
                    },
                    0},
        DrawingCase{"Picker",
                    [](Screen& s, fakes::TestMachine&) {
                      int16_t choice = 3, key = 0;
                      PickFile(s, kNames[1], choice, key, 0, 112, 23, 118);
                    },
                    7 * 70 * 2}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace rlx::screen
