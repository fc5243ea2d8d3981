/*
 * Checks the adapter model against a table with one row for each kind, written out apart from the
 * model's own code. The parameterised tests take each row in turn: they compare the plain answers,
 * run a detection routine that must arrive at the kind's own code, and watch status bit 7. Two
 * separate tests cover the retrace cycle and reads of the port that belongs to the other sort of
 * adapter.
 */
#include "pc/adapter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pc/bios_data.h"

namespace rlx::pc {
namespace {

struct AdapterCase {
  AdapterKind kind;
  uint16_t crtPort;
  bool monochrome;
  int pages;
  bool displayCombination;  // 1A00h answers with AL = 1Ah
  // Compared only when displayCombination is true; in the other rows the 0 is a filler.
  uint8_t activeDisplay;
  bool egaBios;             // 12h BL=10h changes BL
  uint8_t egaState;         // BH: 0 colour, 1 monochrome
  // Like egaState, compared only in rows where egaBios is true.
  bool standardColourSwitches;  // (CL AND 6) = 6
};

const AdapterCase kAdapters[] = {
    {AdapterKind::Mda, 0x3B4, true, 1, false, 0, false, 0, false},
    {AdapterKind::Hercules, 0x3B4, true, 1, false, 0, false, 0, false},
    {AdapterKind::Cga, 0x3D4, false, 4, false, 0, false, 0, false},
    {AdapterKind::EgaMono, 0x3B4, true, 8, false, 0, true, 1, false},
    {AdapterKind::EgaColour, 0x3D4, false, 8, false, 0, true, 0, false},
    {AdapterKind::VgaMonoMode, 0x3B4, true, 8, true, 0x08, true, 1, false},
    {AdapterKind::VgaColour, 0x3D4, false, 8, true, 0x08, true, 0, false},
    {AdapterKind::McgaMono, 0x3D4, true, 8, true, 0x0B, false, 0, false},
    {AdapterKind::McgaColour, 0x3D4, false, 8, true, 0x0C, false, 0, false},
    {AdapterKind::EgaColourSwitches, 0x3D4, false, 8, false, 0, true, 0, true},
    {AdapterKind::VgaMonoDisplay, 0x3D4, true, 8, true, 0x07, true, 0, false},
};

class AdapterModelTest : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterModelTest, AnswersAsItsKindDoes) {
  const AdapterCase& c = GetParam();
  // Const, so this test can only ask questions that leave the read count alone.
  const AdapterModel adapter(c.kind);
  EXPECT_EQ(adapter.crtPort(), c.crtPort);
  EXPECT_EQ(adapter.statusPort(), c.crtPort == 0x3B4 ? bios::kMonoStatusPort : bios::kColourStatusPort);
  EXPECT_EQ(adapter.videoSegment(), c.crtPort == 0x3B4 ? 0xB000 : 0xB800);
  EXPECT_EQ(adapter.videoMode(), c.crtPort == 0x3B4 ? 7 : 3);
  EXPECT_EQ(adapter.monochrome(), c.monochrome);
  EXPECT_EQ(adapter.pageCount(), c.pages);
  EXPECT_EQ(adapter.needsRetraceWait(), c.kind == AdapterKind::Cga);

  const auto combination = adapter.ReadDisplayCombination();
  EXPECT_EQ(combination.al, c.displayCombination ? 0x1A : 0x00);
  if (c.displayCombination) {
    EXPECT_EQ(combination.bl, c.activeDisplay);
  }

  const auto ega = adapter.ReadEgaInformation();
  EXPECT_EQ(ega.bl != 0x10, c.egaBios);
  if (c.egaBios) {
    EXPECT_EQ(ega.bh, c.egaState);
    EXPECT_EQ((ega.cl & 6) == 6, c.standardColourSwitches);
  }
  EXPECT_FALSE(AdapterName(c.kind).empty());
}

// The adapter detection as the screen toolkit runs it, to show that each model leads to the code
// of its own kind and to no other.
int Detect(AdapterModel& adapter) {
  // Only the low byte is compared: B4h for 3B4h, D4h for 3D4h.
  const bool monoPort = (adapter.crtPort() & 0xFF) == 0xB4;
  if (monoPort) {
    const uint8_t first = adapter.ReadStatusPort(bios::kMonoStatusPort) & 0x80;
    // On the Hercules-type card the read above is number 1 and bit 7 clears at read 16, so the
    // loop returns at i = 14. The other cards on the monochrome port go through all the reads
    // without a change.
    for (int i = 0; i < 0x8000; ++i) {
      if ((adapter.ReadStatusPort(bios::kMonoStatusPort) & 0x80) != first) return 2;
    }
  }
  const auto combination = adapter.ReadDisplayCombination();
  if (combination.al == 0x1A) {
    // Display codes 7 and 8 settle the VGA kinds, with the port deciding between them. The MCGA
    // codes 0Bh and 0Ch match neither and fall through to the last lines.
    if (combination.bl == 7) return monoPort ? 6 : 11;
    if (combination.bl == 8) return monoPort ? 6 : 7;
  }
  const auto ega = adapter.ReadEgaInformation();
  if (ega.bl != 0x10) {
    // Of the switch settings in use, 07h AND 6 is 6, while 09h gives 0 and 0Bh gives 2.
    if ((ega.cl & 6) == 6) {
      if (ega.bh == 0) return 10;
    } else {
      return ega.bh == 0 ? 5 : 4;
    }
  }
  // What is left has no EGA BIOS: the plain monochrome card here, then the CGA, which has no
  // display combination call, then the two MCGA kinds.
  if (monoPort) return 1;
  const auto again = adapter.ReadDisplayCombination();
  if (again.al == 0) return 3;
  return again.bl == 0x0B ? 8 : 9;
}

TEST_P(AdapterModelTest, DetectionReachesTheKindsOwnCode) {
  AdapterModel adapter(GetParam().kind);
  EXPECT_EQ(Detect(adapter), static_cast<int>(GetParam().kind));
}

TEST_P(AdapterModelTest, StatusBit7ChangesOnlyOnTheHerculesTypeCard) {
  AdapterModel adapter(GetParam().kind);
  std::set<int> bit7;
  // As many reads as Detect makes at most, one and then 8000h. The kinds on the colour port read
  // FFh here, so their bit 7 stays set as well.
  for (int i = 0; i < 0x8001; ++i) bit7.insert(adapter.ReadStatusPort(bios::kMonoStatusPort) & 0x80);
  EXPECT_EQ(bit7.size() > 1, GetParam().kind == AdapterKind::Hercules);
}

// Names each case by its code, such as Kind10, so a failure shows which kind it was.
std::string KindName(const ::testing::TestParamInfo<AdapterCase>& param) {
  return "Kind" + std::to_string(static_cast<int>(param.param.kind));
}

INSTANTIATE_TEST_SUITE_P(AllKinds, AdapterModelTest, ::testing::ValuesIn(kAdapters), KindName);

TEST(AdapterStatusTest, RetraceBitCyclesWithReadsOnTheOwnPort) {
  AdapterModel adapter(AdapterKind::Cga);
  EXPECT_FALSE(adapter.InRetrace());
  std::string pattern;
  for (uint32_t i = 0; i < 2 * (AdapterModel::kOutOfRetraceReads + AdapterModel::kRetraceReads); ++i) {
    const uint8_t value = adapter.ReadStatusPort(bios::kColourStatusPort);
    // InRetrace does not move the beam, so asking after the read must agree with the bit just
    // read.
    EXPECT_EQ((value & 1) != 0, adapter.InRetrace());
    pattern += (value & 1) ? '1' : '0';
  }
  // Two cycles of 9 reads. The first run of zeros is 5 long, not 6, because the count is already 1
  // at the first read; the sixth zero of the cycle belongs to the count of 0, before any read.
  EXPECT_EQ(pattern, "000001110000001110");
}

TEST(AdapterStatusTest, TheOtherAdaptersPortReadsFFh) {
  AdapterModel colour(AdapterKind::Cga);
  AdapterModel mono(AdapterKind::Mda);
  // 20 reads go past two full beam cycles, so a retrace bit or a status value showing through on
  // the wrong port would be seen.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(colour.ReadStatusPort(bios::kMonoStatusPort), 0xFF);
    EXPECT_EQ(mono.ReadStatusPort(bios::kColourStatusPort), 0xFF);
  }
}

}  // namespace
}  // namespace rlx::pc
