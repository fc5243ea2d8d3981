#include "onnx/quoted.h"

#include <cstdio>

namespace rlx::onnx {
namespace {

// The length of the well-formed UTF-8 sequence of a printable character at `at`; 0 for none.
size_t PrintableSequence(const std::string& text, size_t at) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead >= 0x20 && lead < 0x7f) return 1;
  size_t length = 0;
  unsigned point = 0;
  if (lead >= 0xc2 && lead <= 0xdf) length = 2, point = lead & 0x1fu;
  else if (lead >= 0xe0 && lead <= 0xef) length = 3, point = lead & 0x0fu;
  else if (lead >= 0xf0 && lead <= 0xf4) length = 4, point = lead & 0x07u;
  else return 0;
  if (at + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xc0) != 0x80) return 0;
    point = (point << 6) | (byte(at + k) & 0x3fu);
  }
  const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool wellFormed = point >= least[length] && point <= 0x10ffff && (point < 0xd800 || point > 0xdfff);
  return wellFormed && point >= 0xa0 ? length : 0;  // U+0080 to U+009F are controls too
}

// Names are shown no longer than this many characters (a byte written as \xNN counts as one),
// so that a model cannot make a message as long as itself.
constexpr size_t kShownCharacters = 24;

struct Shown {
  std::string text;
  bool cut = false;
};

// Every name a message shows passes through here.
Shown Show(const std::string& text) {
  Shown shown;
  size_t characters = 0;
  for (size_t at = 0; at < text.size(); ++characters) {
    if (characters == kShownCharacters) {
      shown.cut = true;
      break;
    }
    const size_t length = PrintableSequence(text, at);
    if (length > 0 && text[at] != '\\') {
      shown.text.append(text, at, length);
      at += length;
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[at]));
    shown.text += escape;
    ++at;
  }
  return shown;
}

}  // namespace

std::string Printable(const std::string& text) {
  const Shown shown = Show(text);
  return shown.text + (shown.cut ? "..." : "");
}

std::string Quoted(const std::string& name) {
  const Shown shown = Show(name);
  return "'" + shown.text + (shown.cut ? "'..." : "'");
}

}  // namespace rlx::onnx
