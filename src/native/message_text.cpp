#include "native/message_text.h"

#include <cstddef>

#include "native/utf8.h"

namespace rlx::native {
namespace {

constexpr size_t kShownCharacters = 24;
constexpr std::string_view kMore = "...";

bool ShownAsItIs(char32_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c != '\\'; }

void AppendEscape(std::string& shown, char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto value = static_cast<unsigned char>(byte);
  shown += {'\\', 'x', kHex[value >> 4], kHex[value & 15]};
}

// Appends at most the text's first `limit` characters as a message shows them; whether any of
// the text was left out.
bool AppendShown(std::string& shown, std::string_view text, size_t limit) {
  size_t position = 0;
  for (size_t count = 0; position < text.size() && count < limit; ++count) {
    const size_t start = position;
    const char32_t c = NextCharacter(text, position);
    const bool wellFormed = c != 0xFFFD || position - start > 1;  // U+FFFD for a lone bad byte
    if (wellFormed && ShownAsItIs(c)) {
      shown.append(text.substr(start, position - start));
    } else {
      for (size_t k = start; k < position; ++k) AppendEscape(shown, text[k]);
    }
  }
  return position < text.size();
}

}  // namespace

std::string MessageText(std::string_view text) {
  std::string shown;
  if (AppendShown(shown, text, kShownCharacters)) shown += kMore;
  return shown;
}

std::string MessageQuote(std::string_view text, char quote) {
  std::string shown(1, quote);
  const bool more = AppendShown(shown, text, kShownCharacters);
  shown += quote;
  if (more) shown += kMore;
  return shown;
}

std::string MessageFileName(std::string_view name) {
  std::string shown;
  AppendShown(shown, name, name.size());
  return shown;
}

}  // namespace rlx::native
