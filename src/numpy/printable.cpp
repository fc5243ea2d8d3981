/*
 * Copies text byte by byte, escaping what is not printable ASCII, and marks a cut with dots.
 */
#include "numpy/printable.h"

#include <cstdio>

namespace rlx::numpy {

std::string Printable(std::string_view text) {
  constexpr size_t kLongestShown = 80;
  std::string shown;
  for (const char c : text.substr(0, kLongestShown)) {
    if (c >= 0x20 && c < 0x7f) {
      shown += c;
    } else {
      // Holds a backslash, x, two digits and the terminator. The unsigned cast keeps 0xc3 from
      // printing as ffffffc3.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
      shown += escape;
    }
  }
  return text.size() > kLongestShown ? shown + "..." : shown;
}

}  // namespace rlx::numpy
