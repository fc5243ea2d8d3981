/*
 * Checks how PC attribute bytes become terminal styles, colour numbers and SGR text. A table of
 * cases runs StyleOfAttribute with colours, without colours and on a monochrome adapter. The later
 * tests hand its result to SgrOf, ShowsAsBlank and BlankStyle, so a wrong style shows up there as
 * well. The same ColourSupport has to go to both calls, because the style depends on it: bright
 * white is colour 15 with sixteen colours, but bold 7 with eight.
 */
#include "terminal/attribute_colours.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace rlx::terminal {
namespace {

struct Case {
  // Also becomes the test's name suffix, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  uint8_t attribute;
  bool monochrome;
  ColourSupport support;
  CellStyle expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case
// instead of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Underline, reverse and invisible keep their false defaults, so a colour case also checks that
// none of them gets set.
CellStyle Colour(int foreground, int background, bool bold = false, bool blink = false) {
  CellStyle style;
  style.foreground = foreground;
  style.background = background;
  style.bold = bold;
  style.blink = blink;
  return style;
}

// Foreground and background stay at the defaults 7 and 0, so these cases also check that a style
// without colours is white on black.
CellStyle Mono(bool bold, bool underline, bool reverse, bool blink, bool invisible) {
  CellStyle style;
  style.bold = bold;
  style.underline = underline;
  style.reverse = reverse;
  style.blink = blink;
  style.invisible = invisible;
  return style;
}

constexpr auto k16 = ColourSupport::Sixteen;
constexpr auto k8 = ColourSupport::Eight;
constexpr auto kNone = ColourSupport::None;

// Curses colours: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
const Case kCases[] = {
    {"GreyOnBlack", 0x07, false, k16, Colour(7, 0)},
    {"BlackOnGrey", 112, false, k16, Colour(0, 7)},
    {"GreyOnBlueSwapsBlueToCursesFour", 23, false, k16, Colour(7, 4)},
    {"BrownOnGreyIsCursesYellow", 118, false, k16, Colour(3, 7)},
    {"RedIsCursesOne", 0x04, false, k16, Colour(1, 0)},
    {"CyanIsCursesSix", 0x03, false, k16, Colour(6, 0)},
    {"MagentaStaysFive", 0x05, false, k16, Colour(5, 0)},
    {"GreenStaysTwo", 0x02, false, k16, Colour(2, 0)},
    {"BrightWhiteIsColourFifteen", 0x0F, false, k16, Colour(15, 0)},
    {"BrightBlueIsColourTwelve", 0x09, false, k16, Colour(12, 0)},
    {"BrightWithEightColoursIsBold", 0x0F, false, k8, Colour(7, 0, true)},
    {"BrightRedWithEightColours", 0x0C, false, k8, Colour(1, 0, true)},
    {"BitSevenBlinks", 0x9E, false, k16, Colour(11, 4, false, true)},
    {"BitSevenBlinksWithEight", 0xF0, false, k8, Colour(0, 7, false, true)},
    {"NoColoursLightBackgroundIsReverse", 112, false, kNone, Mono(false, false, true, false, false)},
    {"NoColoursDarkBackgroundIsNormal", 23, false, kNone, Mono(false, false, false, false, false)},
    {"NoColoursIntenseIsBold", 0x0F, false, kNone, Mono(true, false, false, false, false)},
    {"NoColoursBlackOnBlackIsInvisible", 0x00, false, kNone, Mono(false, false, false, false, true)},
    {"MonoNormal", 0x07, true, k16, Mono(false, false, false, false, false)},
    {"MonoIntense", 0x0F, true, k16, Mono(true, false, false, false, false)},
    {"MonoUnderline", 0x01, true, k16, Mono(false, true, false, false, false)},
    {"MonoIntenseUnderline", 0x09, true, k16, Mono(true, true, false, false, false)},
    {"MonoReverse", 0x70, true, k16, Mono(false, false, true, false, false)},
    {"MonoReverseIgnoresIntensity", 0x78, true, k8, Mono(false, false, true, false, false)},
    {"MonoBlinkingReverse", 0xF0, true, k16, Mono(false, false, true, true, false)},
    {"MonoInvisible", 0x00, true, k16, Mono(false, false, false, false, true)},
    {"MonoInvisibleIntensityBit", 0x08, true, k16, Mono(false, false, false, false, true)},
    {"MonoInvisibleBlinkBit", 0x80, true, k16, Mono(false, false, false, false, true)},
    {"MonoBlinking", 0x87, true, k16, Mono(false, false, false, true, false)},
    {"MonoColourAttributeIsNormal", 23, true, k16, Mono(false, false, false, false, false)},
    {"MonoBrownOnGreyIsNormal", 118, true, k16, Mono(false, false, false, false, false)},
};

class AttributeTest : public ::testing::TestWithParam<Case> {};

// Compares field by field rather than with ==, so that a failure names the field that differs. A
// field added to CellStyle needs a line here, or the table will not check it.
TEST_P(AttributeTest, MapsToTheTerminalStyle) {
  const Case& c = GetParam();
  const CellStyle style = StyleOfAttribute(c.attribute, c.monochrome, c.support);
  EXPECT_EQ(style.foreground, c.expected.foreground);
  EXPECT_EQ(style.background, c.expected.background);
  EXPECT_EQ(style.bold, c.expected.bold);
  EXPECT_EQ(style.underline, c.expected.underline);
  EXPECT_EQ(style.reverse, c.expected.reverse);
  EXPECT_EQ(style.blink, c.expected.blink);
  EXPECT_EQ(style.invisible, c.expected.invisible);
}

INSTANTIATE_TEST_SUITE_P(Attributes, AttributeTest, ::testing::ValuesIn(kCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(Sgr, WritesAttributesAndColours) {
  EXPECT_EQ(SgrOf(StyleOfAttribute(0x07, false, k16), k16), "\x1b[0;37;40m");
  // 1Fh is intense white on blue: foreground 15 gives 90 + 7 = 97, and PC blue 1 is ANSI 4, giving
  // 44.
  EXPECT_EQ(SgrOf(StyleOfAttribute(0x1F, false, k16), k16), "\x1b[0;97;44m");
  // With eight colours the intensity moves into bold (1), and the foreground falls back to 37.
  EXPECT_EQ(SgrOf(StyleOfAttribute(0x1F, false, k8), k8), "\x1b[0;1;37;44m");
  // Reverse is sent as attribute 7 with the colours still white on black; swapping the colours as
  // well would undo it.
  EXPECT_EQ(SgrOf(StyleOfAttribute(0x70, true, k16), k16), "\x1b[0;7;37;40m");
  // 89h is bit 7 (blink), bit 3 (intensity) and 01h (underline), written in ascending code order:
  // 1, 4, 5.
  EXPECT_EQ(SgrOf(StyleOfAttribute(0x89, true, k16), k16), "\x1b[0;1;4;5;37;40m");
  // Without colours no colour codes are written at all, only the reset and the attributes.
  EXPECT_EQ(SgrOf(StyleOfAttribute(112, false, kNone), kNone), "\x1b[0;7m");
}

}  // namespace
namespace {

// With 256 colours the PC colours are their real values, brown included (AA5500, not yellow).
TEST(PaletteColours, AreTheNearestEntriesOfThe256ColourPalette) {
  // Cube entries are 16 + 36r + 6g + b over the levels 0, 95, 135, 175, 215 and 255. Brown AA5500
  // (170, 85, 0) is nearest to steps 3, 1, 0: 16 + 108 + 6 = 130. The greys AAAAAA and 555555 lie
  // closer to the ramp's 168 and 88, hence 248 and 240.
  const int expected[16] = {16, 124, 34, 130, 19, 127, 37, 248, 240, 203, 83, 227, 63, 207, 87, 231};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(TerminalColour(c, ColourSupport::Palette256), expected[c]) << c;
  EXPECT_EQ(TerminalColour(3, ColourSupport::Sixteen), 3);
  const CellStyle frame = StyleOfAttribute(118, false, ColourSupport::Palette256);  // brown on light grey
  EXPECT_EQ(SgrOf(frame, ColourSupport::Palette256), "\x1b[0;38;5;130;48;5;248m");
}

// With direct colour the PC colours are sent as their values; black as 010101 to the terminal
// description, whose values 0-7 mean the ANSI colours, and as 000000 in plain SGR.
TEST(DirectColours, AreThePcColoursRealValues) {
  const uint32_t expected[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
                                 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
  // Starts at 1 because black is the one colour whose number differs from its real value.
  for (int c = 1; c < 16; ++c) EXPECT_EQ(TerminalColour(c, ColourSupport::Direct), static_cast<int>(expected[c])) << c;
  EXPECT_EQ(TerminalColour(0, ColourSupport::Direct), 0x010101);
  const CellStyle frame = StyleOfAttribute(0x76, false, ColourSupport::Direct);  // brown on light grey
  EXPECT_EQ(SgrOf(frame, ColourSupport::Direct), "\x1b[0m\x1b[38;2;170;85;0m\x1b[48;2;170;170;170m");
  // Bit 7 puts the blink code into the first sequence, beside the reset; the colours follow in
  // their own.
  EXPECT_EQ(SgrOf(StyleOfAttribute(0x8F, false, ColourSupport::Direct), ColourSupport::Direct),
            "\x1b[0;5m\x1b[38;2;255;255;255m\x1b[48;2;0;0;0m");
}

// A hidden text (black on black, as the file list's name echo) and a plain blank look alike and
// are sent alike, whatever the cell holds.
TEST(BlankCells, HiddenTextIsTheSameBlankAsABlank) {
  for (ColourSupport support : {ColourSupport::Eight, ColourSupport::Sixteen, ColourSupport::Palette256}) {
    const CellStyle hidden = StyleOfAttribute(0x00, false, support);
    const CellStyle plain = StyleOfAttribute(0x07, false, support);
    EXPECT_TRUE(ShowsAsBlank(U'F', hidden, support));
    EXPECT_TRUE(ShowsAsBlank(U' ', plain, support));
    EXPECT_FALSE(ShowsAsBlank(U'F', plain, support));
    EXPECT_EQ(BlankStyle(hidden, support), BlankStyle(plain, support));
    // Pins the value itself, since the equality above would also hold if both blanks were wrong in
    // the same way.
    EXPECT_EQ(BlankStyle(hidden, support).foreground, 7);
  }
  // A blank keeps the foreground of its attribute, so that it joins the text beside it; hidden
  // text on light grey takes black, as text there is written.
  const CellStyle window = StyleOfAttribute(0x70, false, ColourSupport::Palette256);
  // Black on light grey without blinking is already a blank's style, so it must come back
  // unchanged.
  EXPECT_EQ(BlankStyle(window, ColourSupport::Palette256), window);
  const CellStyle hiddenOnGrey = StyleOfAttribute(0x77, false, ColourSupport::Palette256);
  EXPECT_EQ(BlankStyle(hiddenOnGrey, ColourSupport::Palette256), window);
  // F0h is 70h with bit 7 set; dropping the blink leaves the window's style.
  const CellStyle blinking = StyleOfAttribute(0xF0, false, ColourSupport::Palette256);
  EXPECT_EQ(BlankStyle(blinking, ColourSupport::Palette256), window);
  // A blank on blue stays blue; an underline shows even on a blank.
  const CellStyle blue = StyleOfAttribute(0x17, false, ColourSupport::Sixteen);
  EXPECT_EQ(BlankStyle(blue, ColourSupport::Sixteen).background, blue.background);
  const CellStyle underlined = StyleOfAttribute(0x01, true, ColourSupport::Sixteen);
  EXPECT_TRUE(BlankStyle(underlined, ColourSupport::Sixteen).underline);
  // Reverse video alone hides nothing: the colours are still 7 on 0, so the glyph can be seen.
  EXPECT_FALSE(ShowsAsBlank(U'x', StyleOfAttribute(0x70, true, ColourSupport::None), ColourSupport::None));
}

}  // namespace
}  // namespace rlx::terminal
