#pragma once
#include <cstdint>

namespace rlx::pc { class Machine; }

namespace rlx::screen {

// The monitor type codes the detection yields.
namespace monitor {
inline constexpr uint16_t kMonochrome = 1;           // monochrome display adapter
inline constexpr uint16_t kMonoGraphics = 2;         // monochrome graphics card (3BAh bit 7 changes)
inline constexpr uint16_t kColourGraphics = 3;       // colour graphics adapter: stores wait for retrace
inline constexpr uint16_t kEgaMono = 4;              // EGA in monochrome state
inline constexpr uint16_t kEgaColour = 5;            // EGA in colour state
inline constexpr uint16_t kVgaMonoMode = 6;          // VGA in a monochrome mode
inline constexpr uint16_t kVgaColour = 7;            // VGA with analog colour display
inline constexpr uint16_t kMcgaMono = 8;             // MCGA with analog monochrome display
inline constexpr uint16_t kOtherCombination = 9;     // any other display the combination query reports
inline constexpr uint16_t kEgaStandardColour = 10;   // EGA with standard colour display switches
inline constexpr uint16_t kVgaMonoDisplay = 11;      // VGA with analog monochrome display, colour mode
}  // namespace monitor

// The toolkit's three video globals, 0 until the first drawing call detects the adapter.
struct VideoGlobals {
  uint16_t videoSegment = 0;
  uint16_t snowPort = 0;
  uint16_t monitorType = 0;
};

// What every toolkit routine works on: the machine and the globals, kept for the whole run.
struct Screen {
  pc::Machine& machine;
  VideoGlobals globals;
};

}  // namespace rlx::screen
