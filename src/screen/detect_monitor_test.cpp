#include <gtest/gtest.h>

#include "pc/adapter.h"
#include "pc/bios_data.h"
#include "screen/toolkit.h"
#include "pc_test_support/test_machine.h"

namespace rlx::screen {
namespace {

using pc::AdapterKind;

enum class StatusReads { None, UntilBit7Changes, All };

struct DetectionCase {
  AdapterKind adapter;
  int16_t code;
  uint16_t videoSegment;
  uint16_t snowPort;
  StatusReads statusReads;  // of port 3BAh: none, until bit 7 changed, or the first plus 32768
  int biosQueries;          // display combination and EGA information calls
};

class DetectMonitorTest : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(DetectMonitorTest, YieldsCodeAndGlobalsAndProbesOnlyOnce) {
  const DetectionCase& c = GetParam();
  fakes::TestMachine t(c.adapter);
  Screen screen{t.machine, {}};

  EXPECT_EQ(DetectMonitor(screen), c.code);
  EXPECT_EQ(screen.globals.monitorType, static_cast<uint16_t>(c.code));
  EXPECT_EQ(screen.globals.videoSegment, c.videoSegment);
  EXPECT_EQ(screen.globals.snowPort, c.snowPort);
  const uint32_t reads = t.adapter.portReads();
  switch (c.statusReads) {
    case StatusReads::None: EXPECT_EQ(reads, 0u); break;
    case StatusReads::UntilBit7Changes: EXPECT_GT(reads, 1u); EXPECT_LT(reads, 32769u); break;
    case StatusReads::All: EXPECT_EQ(reads, 32769u); break;
  }
  EXPECT_EQ(t.adapter.adapterQueries(), c.biosQueries);

  // The display seems to change; the second call still answers from the cache and probes nothing.
  const uint8_t crtLow = t.machine.memory().Read8(pc::bios::kDataSegment, pc::bios::kCrtPort);
  t.machine.memory().Write8(pc::bios::kDataSegment, pc::bios::kCrtPort, crtLow == 0xB4 ? 0xD4 : 0xB4);
  EXPECT_EQ(DetectMonitor(screen), c.code);
  EXPECT_EQ(t.adapter.portReads(), reads);
  EXPECT_EQ(t.adapter.adapterQueries(), c.biosQueries);
  EXPECT_EQ(screen.globals.videoSegment, c.videoSegment);
  EXPECT_EQ(screen.globals.snowPort, c.snowPort);
}

constexpr uint16_t kMono = 0xB000, kColour = 0xB800;

// The query counts follow the probe's path. Hercules needs none, since its status bit settles the
// matter first; a VGA answers the first query; a CGA takes three, because the display combination
// is asked again after the EGA information.
INSTANTIATE_TEST_SUITE_P(
    ElevenAdapters, DetectMonitorTest,
    ::testing::Values(
        DetectionCase{AdapterKind::Mda, 1, kMono, 0, StatusReads::All, 2},
        DetectionCase{AdapterKind::Hercules, 2, kMono, 0, StatusReads::UntilBit7Changes, 0},
        DetectionCase{AdapterKind::Cga, 3, kColour, 0x3DA, StatusReads::None, 3},
        DetectionCase{AdapterKind::EgaMono, 4, kMono, 0, StatusReads::All, 2},
        DetectionCase{AdapterKind::EgaColour, 5, kColour, 0, StatusReads::None, 2},
        DetectionCase{AdapterKind::VgaMonoMode, 6, kMono, 0, StatusReads::All, 1},
        DetectionCase{AdapterKind::VgaColour, 7, kColour, 0, StatusReads::None, 1},
        DetectionCase{AdapterKind::McgaMono, 8, kColour, 0, StatusReads::None, 3},
        DetectionCase{AdapterKind::McgaColour, 9, kColour, 0, StatusReads::None, 3},
        DetectionCase{AdapterKind::EgaColourSwitches, 10, kColour, 0, StatusReads::None, 2},
        DetectionCase{AdapterKind::VgaMonoDisplay, 11, kColour, 0, StatusReads::None, 1}),
    [](const auto& testInfo) { return "Code" + std::to_string(testInfo.param.code); });

TEST(DetectMonitorCache, ACachedTypeIsReturnedWithoutTouchingTheOtherGlobals) {
  fakes::TestMachine t(AdapterKind::Cga);
  Screen screen{t.machine, {0, 0, 5}};
  EXPECT_EQ(DetectMonitor(screen), 5);
  EXPECT_EQ(screen.globals.videoSegment, 0);
  EXPECT_EQ(screen.globals.snowPort, 0);
  EXPECT_EQ(t.adapter.adapterQueries(), 0);
}

TEST(DetectMonitorLazily, TheFirstDrawingCallDetectsAndLaterCallsDoNot) {
  fakes::TestMachine t(AdapterKind::Mda);
  Screen screen{t.machine, {}};
  const int16_t top = 1, left = 1, bottom = 3, right = 3, style = 1, attribute = 7, page = -1;
  DrawBox(screen, top, left, bottom, right, style, attribute, page);
  EXPECT_EQ(screen.globals.monitorType, 1);
  EXPECT_EQ(t.machine.memory().Read8(0xB000, 0), 0xDA);
  const uint32_t reads = t.adapter.portReads();
  DrawBox(screen, top, left, bottom, right, style, attribute, page);
  EXPECT_EQ(t.adapter.portReads(), reads);
}

// Each RLX_DISPLAY name gives a machine on which the program's own detection finds that model.
TEST(DisplaySetting, EachNameIsDetectedAsItsModel) {
  for (int code = 1; code <= pc::kAdapterKindCount; ++code) {
    const std::string_view name = pc::AdapterSettingName(static_cast<pc::AdapterKind>(code));
    const auto kind = pc::AdapterKindNamed(name);
    ASSERT_TRUE(kind) << name;
    fakes::TestMachine t(*kind);
    Screen screen{t.machine, {}};
    EXPECT_EQ(DetectMonitor(screen), code) << name;
    EXPECT_NE(pc::AdapterSettingNames().find(name), std::string::npos);
  }
  EXPECT_FALSE(pc::AdapterKindNamed("VGA"));
  EXPECT_FALSE(pc::AdapterKindNamed(""));
}

}  // namespace
}  // namespace rlx::screen
