#include "batch/valid_utf8.h"

#include <cstdint>

namespace rlx::batch {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// How many bytes a character beginning with `lead` has (0: none begins so), and the range its
// second byte must lie in; later bytes are 80h-BFh.
struct Lead {
  int length;
  uint8_t low, high;
};

Lead LeadOf(uint8_t lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};  // no surrogates
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};  // nothing above U+10FFFF
  return {0, 0, 0};
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const Lead lead = LeadOf(static_cast<uint8_t>(text[at]));
    if (lead.length == 1) {
      out += text[at++];
      continue;
    }
    size_t good = lead.length == 0 ? 0 : 1;  // bytes of the character seen well formed so far
    while (good > 0 && good < static_cast<size_t>(lead.length) && at + good < text.size()) {
      const auto byte = static_cast<uint8_t>(text[at + good]);
      const bool fits = good == 1 ? byte >= lead.low && byte <= lead.high : byte >= 0x80 && byte <= 0xBF;
      if (!fits) break;
      ++good;
    }
    if (lead.length > 0 && good == static_cast<size_t>(lead.length)) {
      out += text.substr(at, good);
    } else {
      out += kReplacement;
    }
    at += good > 0 ? good : 1;
  }
  return out;
}

}  // namespace rlx::batch
