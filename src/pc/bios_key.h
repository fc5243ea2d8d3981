#pragma once
#include <cstdint>

namespace rlx::pc {

// A key as the PC BIOS keyboard service reports it: the character code and the scan code.
// Extended keys (arrows, function keys, Alt+letter) have character 0.
struct BiosKey {
  uint8_t character = 0;
  uint8_t scan = 0;
  friend bool operator==(const BiosKey&, const BiosKey&) = default;
};

}  // namespace rlx::pc
