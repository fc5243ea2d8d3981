#pragma once
#include <cstdint>

namespace rlx::pc { class Machine; }

namespace rlx::screen {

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
