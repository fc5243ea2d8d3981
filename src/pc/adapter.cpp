/*
 * Answers for an emulated display adapter what the BIOS video calls and the CRT status port would.
 * Nearly every answer follows from the adapter kind alone, and several are derived from the CRT
 * port so that they cannot disagree with it. The one thing that changes with use is a count of
 * status-port reads, which stands in for time: the retrace bit and the Hercules-type card's bit 7
 * are both worked out from it.
 */
#include "pc/adapter.h"

#include "pc/bios_data.h"

namespace rlx::pc {

namespace {

constexpr uint16_t kMonoCrtPort = 0x3B4;
constexpr uint16_t kColourCrtPort = 0x3D4;
constexpr uint8_t kDisplayCombinationSupported = 0x1A;
constexpr uint8_t kNoEgaBios = 0x10;
constexpr uint8_t kEgaMemory256K = 3;

bool IsEga(AdapterKind kind) {
  return kind == AdapterKind::EgaMono || kind == AdapterKind::EgaColour ||
         kind == AdapterKind::EgaColourSwitches;
}

bool IsVga(AdapterKind kind) {
  return kind == AdapterKind::VgaMonoMode || kind == AdapterKind::VgaColour ||
         kind == AdapterKind::VgaMonoDisplay;
}

}  // namespace

std::string_view AdapterName(AdapterKind kind) {
  switch (kind) {
    case AdapterKind::Mda: return "monochrome display adapter";
    case AdapterKind::Hercules: return "Hercules-type monochrome graphics card";
    case AdapterKind::Cga: return "colour graphics adapter";
    case AdapterKind::EgaMono: return "EGA in monochrome state";
    case AdapterKind::EgaColour: return "EGA in colour state";
    case AdapterKind::VgaMonoMode: return "VGA in a monochrome mode";
    case AdapterKind::VgaColour: return "VGA with analog colour display";
    case AdapterKind::McgaMono: return "MCGA with analog monochrome display";
    case AdapterKind::McgaColour: return "MCGA with colour display";
    case AdapterKind::EgaColourSwitches: return "EGA with standard colour display switches";
    case AdapterKind::VgaMonoDisplay: return "VGA with analog monochrome display in a colour mode";
  }
  // Reached only by a value that is none of the enumerators, such as a cast from 0.
  return "unknown adapter";
}

namespace {
// In the order of the kind codes, which start at 1: code c has its name at c - 1. A new kind needs
// its name at the matching place.
constexpr std::string_view kSettingNames[kAdapterKindCount] = {
    "mda", "hercules", "cga", "ega-mono", "ega", "vga-mono-mode",
    "vga", "mcga-mono", "mcga", "ega-standard-colour", "vga-mono-display",
};
}  // namespace

// The kind must be one of the enumerators, as the index is not checked.
std::string_view AdapterSettingName(AdapterKind kind) { return kSettingNames[static_cast<int>(kind) - 1]; }

// The match is exact, case included; a name not in the table, the empty one too, gives nullopt.
std::optional<AdapterKind> AdapterKindNamed(std::string_view name) {
  for (int code = 1; code <= kAdapterKindCount; ++code) {
    if (kSettingNames[code - 1] == name) return static_cast<AdapterKind>(code);
  }
  return std::nullopt;
}

std::string AdapterSettingNames() {
  std::string names;
  for (std::string_view name : kSettingNames) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

AdapterModel::AdapterModel(AdapterKind kind) : kind_(kind) {}

// The port alone does not settle it: two kinds drive a monochrome display while their CRT
// controller sits at the colour port.
bool AdapterModel::monochrome() const {
  return crtPort() == kMonoCrtPort || kind_ == AdapterKind::McgaMono ||
         kind_ == AdapterKind::VgaMonoDisplay;
}

uint16_t AdapterModel::crtPort() const {
  switch (kind_) {
    case AdapterKind::Mda:
    case AdapterKind::Hercules:
    case AdapterKind::EgaMono:
    case AdapterKind::VgaMonoMode:
      return kMonoCrtPort;
    default:
      return kColourCrtPort;
  }
}

uint16_t AdapterModel::videoSegment() const {
  return crtPort() == kMonoCrtPort ? bios::kMonoSegment : bios::kColourSegment;
}

// 3B4h gives 3BAh and 3D4h gives 3DAh.
uint16_t AdapterModel::statusPort() const { return static_cast<uint16_t>(crtPort() + 6); }

uint8_t AdapterModel::videoMode() const { return crtPort() == kMonoCrtPort ? 7 : 3; }

// The plain monochrome cards carry 4 KiB of video memory, the colour graphics adapter 16 KiB;
// the later adapters keep eight 80x25 text pages.
int AdapterModel::pageCount() const {
  switch (kind_) {
    case AdapterKind::Mda:
    case AdapterKind::Hercules:
      return 1;
    case AdapterKind::Cga:
      return 4;
    default:
      return 8;
  }
}

bool AdapterModel::needsRetraceWait() const { return kind_ == AdapterKind::Cga; }

AdapterModel::DisplayCombination AdapterModel::ReadDisplayCombination() const {
  switch (kind_) {
    case AdapterKind::VgaMonoMode:
    case AdapterKind::VgaColour:
      // Both kinds report 08h, so a caller has to tell them apart by the CRT port.
      return {kDisplayCombinationSupported, 0x08, 0};
    case AdapterKind::VgaMonoDisplay:
      return {kDisplayCombinationSupported, 0x07, 0};
    case AdapterKind::McgaMono:
      return {kDisplayCombinationSupported, 0x0B, 0};
    case AdapterKind::McgaColour:
      return {kDisplayCombinationSupported, 0x0C, 0};
    default:
      return {0, 0, 0};  // AL keeps the 00h of AX=1A00h: the function is not there
  }
}

AdapterModel::EgaInformation AdapterModel::ReadEgaInformation() const {
  if (!IsEga(kind_) && !IsVga(kind_)) return {0, kNoEgaBios, 0, 0};
  // The state follows the CRT port while the switches follow the display, so they can differ:
  // VgaMonoMode gives state 1 with 09h, VgaMonoDisplay state 0 with 0Bh.
  const uint8_t state = crtPort() == kMonoCrtPort ? 1 : 0;
  uint8_t switches = 0x09;  // enhanced colour display
  if (kind_ == AdapterKind::EgaMono || kind_ == AdapterKind::VgaMonoDisplay) switches = 0x0B;  // monochrome display
  if (kind_ == AdapterKind::EgaColourSwitches) switches = 0x07;  // standard colour display
  return {state, kEgaMemory256K, 0, switches};
}

uint8_t AdapterModel::ReadStatusPort(uint16_t port) {
  // Counted before the port is looked at, so a read of the other adapter's port moves the beam as
  // well. The first read already sees a count of 1.
  ++reads_;
  if (port != statusPort()) return 0xFF;
  uint8_t value = 0xF0;
  // Bit 7 is set for reads 1 to 15, clear for 16 to 31, set again for 32 to 47, and so on.
  if (kind_ == AdapterKind::Hercules && (reads_ / kVerticalReads) % 2 == 1) value = 0x70;
  if (InRetrace()) value |= 0x01;
  return value;
}

uint8_t AdapterModel::In(uint16_t port) {
  // Returns before the count is touched, so reads of unrelated ports leave the beam where it is.
  if (port != bios::kMonoStatusPort && port != bios::kColourStatusPort) return 0xFF;
  return ReadStatusPort(port);
}

void AdapterModel::Out(uint16_t, uint8_t) {}

bool AdapterModel::InRetrace() const {
  // The cycle is 9 reads long and its last 3 counts are the retrace: 6, 7 and 8, then 15, 16 and
  // 17. A count of 0 falls outside it.
  return reads_ % (kOutOfRetraceReads + kRetraceReads) >= kOutOfRetraceReads;
}

}  // namespace rlx::pc
