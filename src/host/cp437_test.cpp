/*
 * Checks the glyphs of code page 437, first by a sweep over the 256 bytes for control codes, then
 * against chosen code points and their UTF-8 bytes.
 */
#include "host/cp437.h"

#include <gtest/gtest.h>

namespace rlx::host {
namespace {

TEST(Cp437, EveryByteHasAPrintableGlyph) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = Cp437Glyph(static_cast<uint8_t>(byte));
    EXPECT_GE(glyph, U' ') << byte;
    EXPECT_NE(glyph, U'\x7f') << byte;
    EXPECT_FALSE(glyph >= 0x80 && glyph < 0xA0) << byte;  // C1 control codes
  }
}

TEST(Cp437, KnownGlyphs) {
  struct Case { uint8_t byte; char32_t glyph; };
  const Case cases[] = {
      {0x00, U' '}, {0x01, U'\u263A'}, {0x1B, U'\u2190'}, {0x41, U'A'}, {0x7F, U'\u2302'},
      {0x80, U'\u00C7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xC4, U'\u2500'},
      {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'},
      {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437Glyph(c.byte), c.glyph) << int(c.byte);
}

TEST(Cp437, GlyphsAsUtf8) {
  EXPECT_EQ(Cp437GlyphUtf8(0x00), " ");
  EXPECT_EQ(Cp437GlyphUtf8('z'), "z");
  // Byte 80h is U+00C7, which takes two bytes in UTF-8.
  EXPECT_EQ(Cp437GlyphUtf8(0x80), "\xC3\x87");
  EXPECT_EQ(Cp437GlyphUtf8(0xC9), "\xE2\x95\x94");
}

}  // namespace
}  // namespace rlx::host
