/*
 * Makes text from a model fit for a one-line message. Printable walks the bytes, copies each
 * sequence that PrintableSequence accepts and escapes a single byte otherwise, so decoding starts
 * afresh at the very next byte.
 */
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
  // The least code point for each length rules out overlong forms. For e2 82 ac the point grows
  // from 2 to 0x82 to 0x20ac, at least 0x800, so the length 3 stands; e0 80 af gives 0x2f and is
  // refused.
  const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool wellFormed = point >= least[length] && point <= 0x10ffff && (point < 0xd800 || point > 0xdfff);
  return wellFormed && point >= 0xa0 ? length : 0;  // U+0080 to U+009F are controls too
}

}  // namespace

std::string Printable(const std::string& text) {
  std::string shown;
  for (size_t at = 0; at < text.size();) {
    const size_t length = PrintableSequence(text, at);
    // A backslash is escaped as well, so that a name holding the text \x0a cannot pass for an
    // escaped newline.
    if (length > 0 && text[at] != '\\') {
      shown.append(text, at, length);
      at += length;
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[at]));
    shown += escape;
    ++at;
  }
  return shown;
}

std::string Quoted(const std::string& name) { return "'" + Printable(name) + "'"; }

}  // namespace rlx::onnx
