#include "native_outputs/stamp_line.h"

#include <cstdio>

namespace rlx::native_outputs {

std::string StampLine(const std::string& baseName, const host::DateTime& now) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d @ %02d:%02d:%02d", now.month % 100, now.day % 100, now.year % 10000,
                now.hour % 100, now.minute % 100, now.second % 100);
  return "   " + baseName + ": " + text;
}

}  // namespace rlx::native_outputs
