/*
 * Checks TranslateKey against a table of key events and the character and scan codes function 00h
 * should report, then Cp437ByteOfTyped on its own. Each row of the table becomes a test with its
 * own name, and the helpers below keep a row to one line. The expected codes are written as
 * numbers and not taken from the scan-code constants, so a wrong constant shows up as a failure.
 */
#include "pc/key_translation.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "host/cp437.h"

namespace rlx::pc {
namespace {

using host::Key;
using host::KeyEvent;
using host::kAlt;
using host::kCtrl;
using host::kShift;

// The name becomes part of the test's name, so it must be unique in the table and made of letters
// and digits only.
struct Case {
  const char* name;
  KeyEvent event;
  std::optional<BiosKey> expected;  // nullopt: INT 16h function 00h gives nothing
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

KeyEvent Named(Key key, host::KeyModifiers modifiers = {}) { return KeyEvent::Named(key, modifiers); }
KeyEvent Fn(int number, host::KeyModifiers modifiers = {}) { return KeyEvent::Function(number, modifiers); }
// The character is what the key typed, with Shift already in it: '(' stands for Shift+9 and needs
// no modifier.
KeyEvent Char(char32_t c, host::KeyModifiers modifiers = {}) { return KeyEvent::Typed(c, modifiers); }
// An extended key has character 0, and the program tells it by its scan code.
BiosKey Ext(uint8_t scan) { return BiosKey{0, scan}; }
constexpr std::nullopt_t kNothing = std::nullopt;

class TranslateKeyTest : public ::testing::TestWithParam<Case> {};

// Presence is compared first and ends the test on a mismatch, so after the early return both
// optionals hold a key.
TEST_P(TranslateKeyTest, GivesWhatTheBiosReports) {
  const auto key = TranslateKey(GetParam().event);
  ASSERT_EQ(key.has_value(), GetParam().expected.has_value());
  if (!key) return;
  EXPECT_EQ(key->character, GetParam().expected->character);
  EXPECT_EQ(key->scan, GetParam().expected->scan);
}

// Some rows follow from arithmetic. Ctrl+] keeps the low five bits of 0x5D, which is 29. Alt+0
// lies nine keys to the right of Alt+1, so 0x78 + 9 gives 0x81; Alt+= lies eleven to the right and
// gives 0x83. Dropped rows have two causes: either no code is made at all, as for Ctrl+5, or one
// is made and then filtered out, as for F11 and Ctrl+Up. Nul and CtrlAt both have character 0 and
// still pass the filter, one for its scan code 0, the other because 0x03 is on the list.
const Case kCases[] = {
    // The control keys.
    {"Enter", Named(Key::Enter), BiosKey{13, 0x1C}},
    {"ShiftEnter", Named(Key::Enter, kShift), BiosKey{13, 0x1C}},
    {"CtrlEnter", Named(Key::Enter, kCtrl), BiosKey{10, 0x1C}},
    {"AltEnterDropped", Named(Key::Enter, kAlt), kNothing},
    {"Esc", Named(Key::Escape), BiosKey{27, 0x01}},
    {"Tab", Named(Key::Tab), BiosKey{9, 0x0F}},
    {"ShiftTab", Named(Key::Tab, kShift), Ext(0x0F)},
    {"CtrlTabDropped", Named(Key::Tab, kCtrl), kNothing},
    {"Backspace", Named(Key::Backspace), BiosKey{8, 0x0E}},
    // Ctrl with the characters of the caret notation.
    {"CtrlA", Char('a', kCtrl), BiosKey{1, 0x1E}},
    {"CtrlC", Char('c', kCtrl), BiosKey{3, 0x2E}},
    {"CtrlJ", Char('j', kCtrl), BiosKey{10, 0x24}},
    {"CtrlZ", Char('z', kCtrl), BiosKey{26, 0x2C}},
    {"CtrlUpperLetter", Char('Q', kCtrl), BiosKey{17, 0x10}},
    {"CtrlAt", Char('@', kCtrl), BiosKey{0, 0x03}},
    {"CtrlBackslash", Char('\\', kCtrl), BiosKey{28, 0x2B}},
    {"CtrlCloseBracket", Char(']', kCtrl), BiosKey{29, 0x1B}},
    {"CtrlCaret", Char('^', kCtrl), BiosKey{30, 0x07}},
    {"CtrlUnderscore", Char('_', kCtrl), BiosKey{31, 0x0C}},
    {"CtrlDigitDropped", Char('5', kCtrl), kNothing},
    // Typed characters: the US key that types them.
    {"LowerLetter", Char('a'), BiosKey{'a', 0x1E}},
    {"UpperLetter", Char('Q'), BiosKey{'Q', 0x10}},
    {"Digit", Char('7'), BiosKey{'7', 0x08}},
    {"ShiftedDigit", Char('('), BiosKey{'(', 0x0A}},
    {"Space", Char(' '), BiosKey{' ', 0x39}},
    {"Punctuation", Char('/'), BiosKey{'/', 0x35}},
    {"Backquote", Char('`'), BiosKey{'`', 0x29}},
    {"ShiftIsInTheCharacter", Char('a', kShift), BiosKey{'a', 0x1E}},
    // Characters no US key types come as their code page 437 byte, as Alt and the keypad give it.
    {"AccentedLetter", Char(U'\u00E9'), BiosKey{0x82, 0}},
    {"BoxDrawing", Char(U'\u2554'), BiosKey{0xC9, 0}},
    {"NoBreakSpace", Char(U'\u00A0'), BiosKey{0xFF, 0}},
    {"Nul", Char(0), BiosKey{0, 0}},
    {"OutsideTheCodePage", Char(U'\u20AC'), kNothing},
    {"BeyondUnicode", Char(char32_t{0xFFFFFF}), kNothing},
    // The editing keys; Ctrl changes some, Shift and Alt none.
    {"Up", Named(Key::Up), Ext(0x48)},
    {"Down", Named(Key::Down), Ext(0x50)},
    {"Left", Named(Key::Left), Ext(0x4B)},
    {"Right", Named(Key::Right), Ext(0x4D)},
    {"Home", Named(Key::Home), Ext(0x47)},
    {"End", Named(Key::End), Ext(0x4F)},
    {"PgUp", Named(Key::PageUp), Ext(0x49)},
    {"PgDn", Named(Key::PageDown), Ext(0x51)},
    {"Ins", Named(Key::Insert), Ext(0x52)},
    {"Del", Named(Key::Delete), Ext(0x53)},
    {"ShiftUpIsUp", Named(Key::Up, kShift), Ext(0x48)},
    {"AltUpIsUp", Named(Key::Up, kAlt), Ext(0x48)},
    {"CtrlLeft", Named(Key::Left, kCtrl), Ext(0x73)},
    {"CtrlRight", Named(Key::Right, kCtrl), Ext(0x74)},
    {"CtrlEnd", Named(Key::End, kCtrl), Ext(0x75)},
    {"CtrlPgDn", Named(Key::PageDown, kCtrl), Ext(0x76)},
    {"CtrlHome", Named(Key::Home, kCtrl), Ext(0x77)},
    {"CtrlPgUp", Named(Key::PageUp, kCtrl), Ext(0x84)},
    {"CtrlUpDropped", Named(Key::Up, kCtrl), kNothing},
    {"CtrlDownDropped", Named(Key::Down, kCtrl), kNothing},
    {"CtrlDelIsDel", Named(Key::Delete, kCtrl), Ext(0x53)},
    {"CtrlWinsOverAlt", Named(Key::Right, host::KeyModifiers{true, true, true}), Ext(0x74)},
    // Function keys; the enhanced keyboard's F11 and F12 function 00h does not give.
    {"F1", Fn(1), Ext(0x3B)},
    {"F4", Fn(4), Ext(0x3E)},
    {"F5", Fn(5), Ext(0x3F)},
    {"F10", Fn(10), Ext(0x44)},
    {"F11Dropped", Fn(11), kNothing},
    {"F12Dropped", Fn(12), kNothing},
    {"ShiftF1", Fn(1, kShift), Ext(0x54)},
    {"ShiftF3", Fn(3, kShift), Ext(0x56)},
    {"ShiftF10", Fn(10, kShift), Ext(0x5D)},
    {"ShiftF12Dropped", Fn(12, kShift), kNothing},
    {"CtrlF1", Fn(1, kCtrl), Ext(0x5E)},
    {"CtrlF5", Fn(5, kCtrl), Ext(0x62)},
    {"CtrlShiftF2IsCtrlF2", Fn(2, host::KeyModifiers{true, true, false}), Ext(0x5F)},
    {"AltF1", Fn(1, kAlt), Ext(0x68)},
    {"AltF10", Fn(10, kAlt), Ext(0x71)},
    {"AltF12Dropped", Fn(12, kAlt), kNothing},
    // Alt with a typed character.
    {"AltLetter", Char('x', kAlt), Ext(0x2D)},
    {"AltUpperLetter", Char('X', kAlt), Ext(0x2D)},
    {"AltO", Char('O', kAlt), Ext(0x18)},
    {"AltDigit", Char('1', kAlt), Ext(0x78)},
    {"AltZero", Char('0', kAlt), Ext(0x81)},
    {"AltExclamationIsAltOne", Char('!', kAlt), Ext(0x78)},
    {"AltEquals", Char('=', kAlt), Ext(0x83)},
    {"AltSpaceIsSpace", Char(' ', kAlt), BiosKey{' ', 0x39}},
    {"AltSemicolonDropped", Char(';', kAlt), kNothing},
    {"AltBracketDropped", Char('[', kAlt), kNothing},
    {"AltAccentedLetterDropped", Char(U'\u00E9', kAlt), kNothing},
};

// The last argument names each test after its row, as in
// Keys/TranslateKeyTest.GivesWhatTheBiosReports/CtrlA, instead of by its index.
INSTANTIATE_TEST_SUITE_P(Keys, TranslateKeyTest, ::testing::ValuesIn(kCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Going from byte to glyph and back also shows that no two high bytes share a glyph: the lookup
// returns the lowest byte of a glyph, so the higher one would fail.
TEST(Cp437ByteOfTyped, TheGlyphsOfTheHighHalfGiveTheirBytes) {
  // The counter is an int because a uint8_t could never reach 256 and the loop would not end.
  for (int byte = 128; byte < 256; ++byte) {
    const auto back = Cp437ByteOfTyped(host::Cp437Glyph(static_cast<uint8_t>(byte)));
    ASSERT_TRUE(back.has_value()) << byte;
    EXPECT_EQ(*back, byte);
  }
}

TEST(Cp437ByteOfTyped, AsciiIsItselfAndOtherCodePointsNothing) {
  EXPECT_EQ(Cp437ByteOfTyped(U'A'), 'A');
  // Byte 0 is a valid answer and must stay distinct from nullopt.
  EXPECT_EQ(Cp437ByteOfTyped(U'\0'), 0);
  // The screen symbols of bytes 1-31 and 127 are glyphs of the display, not typed characters.
  for (char32_t c : {U'\u263A', U'\u2302', U'\u20AC', U'\u0080', char32_t{0x10FFFF}}) {
    // These code points miss in different ways: U+20AC falls between two glyphs of the sorted
    // table, while U+10FFFF lies past the last one, where the search ends without an entry to
    // compare. U+0080 shows that a code point is not taken for the byte of the same value.
    EXPECT_FALSE(Cp437ByteOfTyped(c).has_value()) << static_cast<uint32_t>(c);
  }
}

}  // namespace
}  // namespace rlx::pc
