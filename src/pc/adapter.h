#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/port_bus.h"

namespace rlx::pc {

// The display adapters the program tells apart. The numbers are the monitor type codes the
// detection yields on each.
enum class AdapterKind : uint8_t {
  Mda = 1,                  // monochrome display adapter
  Hercules = 2,             // monochrome graphics card, status bit 7 of 3BAh changes
  Cga = 3,                  // colour graphics adapter: snow unless stores wait for retrace
  EgaMono = 4,              // EGA in monochrome state
  EgaColour = 5,            // EGA in colour state
  VgaMonoMode = 6,          // VGA in a monochrome mode (CRT controller at 3B4h)
  VgaColour = 7,            // VGA with analog colour display
  McgaMono = 8,             // MCGA with analog monochrome display
  McgaColour = 9,           // MCGA with a colour display
  EgaColourSwitches = 10,   // EGA with standard colour display switch settings, colour state
  VgaMonoDisplay = 11,      // VGA with analog monochrome display in a colour mode
};

inline constexpr int kAdapterKindCount = 11;
std::string_view AdapterName(AdapterKind kind);

// The names by which the person running the program picks the adapter of the emulated PC
// (RLX_DISPLAY): "mda", "hercules", "cga", "ega-mono", "ega", "vga-mono-mode", "vga",
// "mcga-mono", "mcga", "ega-standard-colour", "vga-mono-display", in the order of the codes.
std::string_view AdapterSettingName(AdapterKind kind);
std::optional<AdapterKind> AdapterKindNamed(std::string_view name);
std::string AdapterSettingNames();  // all eleven, separated by ", "

// How one adapter model answers the BIOS and its ports. Pure description plus the status-port
// state machine. It is the PC's port bus: no other device listens on a port.
//
// The models' answers:
//   kind  CRT port  1A00h (al, bl)   12h BL=10h (bh, bl, cl)   status bit 7   pages  monochrome
//   1     3B4h      00h              -, 10h, -                 steady         1      yes
//   2     3B4h      00h              -, 10h, -                 changes        1      yes
//   3     3D4h      00h              -, 10h, -                 -              4      no
//   4     3B4h      00h              1, 3, 0Bh                 steady         8      yes
//   5     3D4h      00h              0, 3, 09h                 -              8      no
//   6     3B4h      1Ah, 08h         1, 3, 09h                 steady         8      yes
//   7     3D4h      1Ah, 08h         0, 3, 09h                 -              8      no
//   8     3D4h      1Ah, 0Bh         -, 10h, -                 -              8      yes
//   9     3D4h      1Ah, 0Ch         -, 10h, -                 -              8      no
//   10    3D4h      00h              0, 3, 07h                 -              8      no
//   11    3D4h      1Ah, 07h         0, 3, 0Bh                 -              8      yes
// Registers a service leaves alone come back as 0. "Monochrome" means the host shows attributes
// as underline, intense and reverse: every kind driving a monochrome display or a monochrome mode.
class AdapterModel : public PortBus {
 public:
  explicit AdapterModel(AdapterKind kind);
  AdapterKind kind() const { return kind_; }

  bool monochrome() const;        // attributes shown as underline/intense/reverse
  uint16_t videoSegment() const;  // B000h or B800h
  uint16_t crtPort() const;       // 3B4h or 3D4h, stored at 0040:0063
  uint16_t statusPort() const;    // the CRT port + 6: 3BAh or 3DAh
  uint8_t videoMode() const;      // 7 or 3
  int pageCount() const;          // text pages of 4096 bytes
  bool needsRetraceWait() const;  // snow on unsynchronised stores (CGA only)

  // INT 10h AX=1A00h: al comes back 1Ah when supported; bl the active display code.
  struct DisplayCombination { uint8_t al; uint8_t bl; uint8_t bh; };
  virtual DisplayCombination ReadDisplayCombination() const;
  // INT 10h AH=12h BL=10h: bl stays 10h without an EGA BIOS; bh 0 colour state, 1 mono state.
  struct EgaInformation { uint8_t bh; uint8_t bl; uint8_t ch; uint8_t cl; };
  virtual EgaInformation ReadEgaInformation() const;

  // A read of a CRT status port (3BAh or 3DAh); each read advances the simulated beam by one
  // step, whichever port it is. Only the adapter's own status port answers; the other reads FFh.
  // The beam runs a fixed cycle: kOutOfRetraceReads reads with bit 0 clear, then kRetraceReads
  // with bit 0 set. On the Hercules-type card bit 7 flips every kVerticalReads reads; on every
  // other adapter it stays set.
  uint8_t ReadStatusPort(uint16_t port);
  // True while the simulated beam is in a horizontal retrace, which bit 0 of the adapter's own
  // status port showed at the last read; the beam stands still between reads (false before the
  // first read).
  bool InRetrace() const;

  // The port bus: 3BAh and 3DAh are read as above, every other port reads FFh; OUT is dropped.
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  static constexpr uint32_t kOutOfRetraceReads = 6;
  static constexpr uint32_t kRetraceReads = 3;
  static constexpr uint32_t kVerticalReads = 16;

 private:
  AdapterKind kind_;
  uint32_t reads_ = 0;
};

}  // namespace rlx::pc
