#pragma once
// The four stores through which every character and attribute reaches video memory. Each takes
// the destination (page base and offset), the snow port and what to store, and returns the
// destination advanced past what it stored. With a snow port of 0 a store happens at once;
// otherwise each single store waits for its own horizontal retrace with interrupts masked.
#include <cstdint>
#include <string_view>

#include "pc/memory.h"

namespace rlx::pc { class Machine; }

namespace rlx::screen {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
};

// One cell per character of source, all with the given attribute; advances by 2 x its length.
pc::FarPtr VideoPutText(pc::Machine& machine, pc::FarPtr destination, uint16_t snowPort,
                        uint8_t attribute, std::string_view source);
// The same cell count times; advances by 2 x count.
pc::FarPtr VideoFill(pc::Machine& machine, pc::FarPtr destination, uint16_t snowPort, Cell cell,
                     uint16_t count);
// One byte, e.g. a character while its attribute byte stays as it is; advances by 1.
pc::FarPtr VideoPutByte(pc::Machine& machine, pc::FarPtr destination, uint16_t snowPort, uint8_t byte);
// One cell; advances by 2.
pc::FarPtr VideoPutCell(pc::Machine& machine, pc::FarPtr destination, uint16_t snowPort, Cell cell);

}  // namespace rlx::screen
