#include "native/utf8.h"

#include <cstdint>

namespace rlx::native {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kReplacementText = "\xEF\xBF\xBD";

// How many bytes a character beginning with `lead` has (0: none begins so), and the range its
// second byte must lie in, which rules out overlong forms, surrogates and code points beyond
// U+10FFFF; later bytes are 80h-BFh.
struct Lead {
  size_t length;
  uint8_t low, high;
};

Lead LeadOf(uint8_t lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// How many bytes from `position` are well formed as the start of one character: its length
// when the character is whole, else the maximal part that could begin one (0 for a byte that
// cannot begin any).
size_t WellFormedPart(std::string_view text, size_t position, const Lead& lead) {
  size_t good = lead.length == 0 ? 0 : 1;
  while (good > 0 && good < lead.length && position + good < text.size()) {
    const auto byte = static_cast<uint8_t>(text[position + good]);
    const bool fits = good == 1 ? byte >= lead.low && byte <= lead.high : byte >= 0x80 && byte <= 0xBF;
    if (!fits) break;
    ++good;
  }
  return good;
}

// The length of the well-formed character at position, or 0 when none starts there.
size_t CharacterLength(std::string_view text, size_t position, char32_t& character) {
  const auto lead = static_cast<uint8_t>(text[position]);
  const Lead shape = LeadOf(lead);
  if (shape.length == 0 || WellFormedPart(text, position, shape) != shape.length) return 0;
  char32_t value = shape.length == 1 ? lead : lead & (0x7F >> shape.length);
  for (size_t k = 1; k < shape.length; ++k) value = (value << 6) | (static_cast<uint8_t>(text[position + k]) & 0x3F);
  character = value;
  return shape.length;
}

}  // namespace

std::optional<size_t> FirstIllFormedByte(std::string_view text) {
  char32_t character = 0;
  for (size_t position = 0; position < text.size();) {
    const size_t length = CharacterLength(text, position, character);
    if (length == 0) return position;
    position += length;
  }
  return std::nullopt;
}

char32_t NextCharacter(std::string_view text, size_t& position) {
  char32_t character = 0;
  const size_t length = CharacterLength(text, position, character);
  position += length == 0 ? 1 : length;
  return length == 0 ? kReplacement : character;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const Lead lead = LeadOf(static_cast<uint8_t>(text[at]));
    const size_t good = WellFormedPart(text, at, lead);
    if (lead.length > 0 && good == lead.length) {
      out += text.substr(at, good);
    } else {
      out += kReplacementText;
    }
    at += good > 0 ? good : 1;
  }
  return out;
}

}  // namespace rlx::native
