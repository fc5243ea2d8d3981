/*
 * Works out which display adapter the machine has and stores its code in the screen's globals,
 * along with the video memory segment and the status port for adapters that need one. The probe
 * goes from the monochrome port test to the BIOS display combination and then to the EGA
 * information, stopping at the first clear answer. A stored code of zero means not yet probed, so
 * later calls return the stored code and touch no hardware.
 */
#include "pc/bios_data.h"
#include "pc/machine.h"
#include "screen/toolkit.h"

namespace rlx::screen {

namespace {

constexpr uint8_t kMonoCrtPortLow = 0xB4;  // low byte of 3B4h at 0040:0063
constexpr uint8_t kVerticalSyncBit = 0x80;
constexpr uint32_t kExtraStatusReads = 0x8000;
constexpr uint8_t kDisplayCombinationAnswered = 0x1A;
constexpr uint8_t kDisplayCombinationMissing = 0x00;
constexpr uint8_t kVgaMonoDisplay = 0x07;
constexpr uint8_t kVgaColourDisplay = 0x08;
constexpr uint8_t kMcgaMonoDisplay = 0x0B;
constexpr uint8_t kNoEgaBios = 0x10;
constexpr uint8_t kStandardColourSwitches = 0x06;

// Only a monochrome graphics card toggles bit 7 of 3BAh; a plain monochrome adapter leaves it.
bool MonoStatusBitChanges(pc::Cpu& cpu) {
  // This first read only sets the level to compare with, so a bit that never changes costs 1 +
  // 32768 reads.
  const uint8_t first = cpu.In(pc::bios::kMonoStatusPort) & kVerticalSyncBit;
  for (uint32_t read = 0; read < kExtraStatusReads; ++read) {
    if ((cpu.In(pc::bios::kMonoStatusPort) & kVerticalSyncBit) != first) return true;
  }
  return false;
}

uint16_t Probe(pc::Machine& machine, VideoGlobals& globals) {
  const auto monoPort = [&] {
    return machine.memory().Read8(pc::bios::kDataSegment, pc::bios::kCrtPort) == kMonoCrtPortLow;
  };
  globals.videoSegment = pc::bios::kColourSegment;
  if (monoPort()) {
    globals.videoSegment = pc::bios::kMonoSegment;
    if (MonoStatusBitChanges(machine.cpu())) return monitor::kMonoGraphics;
  }

  const auto combination = machine.video().ReadDisplayCombination();
  if (combination.al == kDisplayCombinationAnswered) {
    if (combination.bl == kVgaMonoDisplay) {
      return monoPort() ? monitor::kVgaMonoMode : monitor::kVgaMonoDisplay;
    }
    if (combination.bl == kVgaColourDisplay) {
      return monoPort() ? monitor::kVgaMonoMode : monitor::kVgaColour;
    }
  }

  const auto ega = machine.video().ReadEgaInformation();
  if (ega.bl != kNoEgaBios) {
    const bool colourState = ega.bh == 0;
    // With both switch bits set, only the colour state is answered here; a monochrome state goes
    // on to the port test below.
    if ((ega.cl & kStandardColourSwitches) == kStandardColourSwitches) {
      if (colourState) return monitor::kEgaStandardColour;
    } else {
      return colourState ? monitor::kEgaColour : monitor::kEgaMono;
    }
  }

  if (monoPort()) return monitor::kMonochrome;

  const auto again = machine.video().ReadDisplayCombination();
  // Zero means that the BIOS does not know the call, which leaves the plain colour card, the only
  // type given a snow port.
  if (again.al == kDisplayCombinationMissing) {
    globals.snowPort = pc::bios::kColourStatusPort;
    return monitor::kColourGraphics;
  }
  globals.snowPort = 0;
  return again.bl == kMcgaMonoDisplay ? monitor::kMcgaMono : monitor::kOtherCombination;
}

}  // namespace

int16_t DetectMonitor(Screen& screen) {
  VideoGlobals& globals = screen.globals;
  if (globals.monitorType == 0) globals.monitorType = Probe(screen.machine, globals);
  return static_cast<int16_t>(globals.monitorType);
}

}  // namespace rlx::screen
