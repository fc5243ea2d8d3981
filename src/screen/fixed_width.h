#pragma once
#include <string>

namespace rlx::screen {

// An item as a menu or picker shows it: exactly its first width characters, and blanks after
// the end of an item that is shorter (so a short item never lets a store read past its text).
inline std::string FixedWidth(const std::string& item, size_t width) {
  std::string shown = item.substr(0, width);
  shown.resize(width, ' ');
  return shown;
}

}  // namespace rlx::screen
