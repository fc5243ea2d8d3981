#include "terminal/key_decoder.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace rlx::host {
namespace {

struct Case {
  const char* name;
  std::vector<TerminalInput> inputs;
  std::vector<BiosKey> expected;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The characters of a byte string, then a pause, as the terminal delivers an unrecognised sequence.
std::vector<TerminalInput> Typed(const std::string& bytes) {
  std::vector<TerminalInput> inputs;
  for (unsigned char c : bytes) inputs.push_back(TerminalInput::Char(c));
  inputs.push_back(TerminalInput::Quiet());
  return inputs;
}
std::vector<TerminalInput> Code(int keyCode) { return {TerminalInput::Key(keyCode)}; }
std::vector<TerminalInput> Unicode(char32_t c) { return {TerminalInput::Char(c)}; }
BiosKey Ext(uint8_t scan) { return BiosKey{0, scan}; }

std::vector<BiosKey> Decode(const std::vector<TerminalInput>& inputs) {
  KeyDecoder decoder;
  std::vector<BiosKey> keys;
  for (const TerminalInput& input : inputs) decoder.Feed(input, keys);
  EXPECT_FALSE(decoder.Pending());
  return keys;
}

class KeyDecoderTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTest, GivesTheBiosCodes) {
  const std::vector<BiosKey> keys = Decode(GetParam().inputs);
  ASSERT_EQ(keys.size(), GetParam().expected.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].character, GetParam().expected[i].character) << "key " << i;
    EXPECT_EQ(keys[i].scan, GetParam().expected[i].scan) << "key " << i;
  }
}

const Case kCases[] = {
    // Ordinary characters and the control keys.
    {"Enter", Typed("\r"), {{13, 0x1C}}},
    {"LoneEsc", Typed("\x1b"), {{27, 0x01}}},
    {"Tab", Typed("\t"), {{9, 0x0F}}},
    {"BackspaceAsDel", Typed("\x7f"), {{8, 0x0E}}},
    {"BackspaceAsCtrlH", Typed("\b"), {{8, 0x0E}}},
    {"CtrlA", Typed("\x01"), {{1, 0x1E}}},
    {"CtrlC", Typed("\x03"), {{3, 0x2E}}},
    {"CtrlZ", Typed("\x1a"), {{26, 0x2C}}},
    {"CtrlAt", Typed(std::string(1, '\0')), {{0, 0x03}}},
    {"LowerLetter", Typed("a"), {{'a', 0x1E}}},
    {"UpperLetter", Typed("Q"), {{'Q', 0x10}}},
    {"Digit", Typed("7"), {{'7', 0x08}}},
    {"ShiftedDigit", Typed("("), {{'(', 0x0A}}},
    {"Space", Typed(" "), {{' ', 0x39}}},
    {"Punctuation", Typed("/"), {{'/', 0x35}}},
    {"SeveralCharacters", Typed("ab"), {{'a', 0x1E}, {'b', 0x30}}},
    // Characters 128-255 typed as Unicode give their code page 437 byte.
    {"AccentedLetter", Unicode(U'\u00E9'), {{0x82, 0}}},
    {"BoxDrawing", Unicode(U'\u2554'), {{0xC9, 0}}},
    {"NoBreakSpace", Unicode(U'\u00A0'), {{0xFF, 0}}},
    {"OutsideTheCodePage", Unicode(U'\u20AC'), {}},
    // Keys ncurses decoded.
    {"Up", Code(KEY_UP), {Ext(0x48)}},
    {"Down", Code(KEY_DOWN), {Ext(0x50)}},
    {"Left", Code(KEY_LEFT), {Ext(0x4B)}},
    {"Right", Code(KEY_RIGHT), {Ext(0x4D)}},
    {"Home", Code(KEY_HOME), {Ext(0x47)}},
    {"End", Code(KEY_END), {Ext(0x4F)}},
    {"PgUp", Code(KEY_PPAGE), {Ext(0x49)}},
    {"PgDn", Code(KEY_NPAGE), {Ext(0x51)}},
    {"Ins", Code(KEY_IC), {Ext(0x52)}},
    {"Del", Code(KEY_DC), {Ext(0x53)}},
    {"F1", Code(KEY_F(1)), {Ext(0x3B)}},
    {"F10", Code(KEY_F(10)), {Ext(0x44)}},
    // The enhanced keyboard's additions, which INT 16h function 00h does not give.
    {"F11Dropped", Code(KEY_F(11)), {}},
    {"F12Dropped", Code(KEY_F(12)), {}},
    {"ShiftF1", Code(KEY_F(13)), {Ext(0x54)}},
    {"ShiftF10", Code(KEY_F(22)), {Ext(0x5D)}},
    {"ShiftF12Dropped", Code(KEY_F(24)), {}},
    {"CtrlF1", Code(KEY_F(25)), {Ext(0x5E)}},
    {"AltF10", Code(KEY_F(58)), {Ext(0x71)}},
    {"AltF12Dropped", Code(KEY_F(60)), {}},
    {"ShiftTab", Code(KEY_BTAB), {Ext(0x0F)}},
    {"KeypadEnter", Code(KEY_ENTER), {{13, 0x1C}}},
    {"BackspaceKey", Code(KEY_BACKSPACE), {{8, 0x0E}}},
    {"ShiftedArrow", Code(KEY_SR), {Ext(0x48)}},
    {"Vt220FindIsHome", Code(KEY_FIND), {Ext(0x47)}},
    {"Vt220SelectIsEnd", Code(KEY_SELECT), {Ext(0x4F)}},
    // Terminal replies and mouse reports, consumed whole.
    {"OscColourReplyBell", Typed("\x1b]11;rgb:0000/0000/0000\x07x"), {{'x', 0x2D}}},
    {"OscColourReplySt", Typed("\x1b]10;rgb:aaaa/aaaa/aaaa\x1b\\x"), {{'x', 0x2D}}},
    {"OscThenEsc", Typed("\x1b]11;rgb:0/0/0\x07\x1b"), {{27, 0x01}}},
    {"DcsReply", Typed("\x1bP1$r0m\x1b\\\r"), {{13, 0x1C}}},
    {"OscCutShortByPause", {TerminalInput::Char(27), TerminalInput::Char(']'), TerminalInput::Char('1'),
                            TerminalInput::Quiet(), TerminalInput::Char('x')}, {{'x', 0x2D}}},
    {"PrimaryDeviceAttributes", Typed("\x1b[?64;1;2c"), {}},
    {"SecondaryDeviceAttributes", Typed("\x1b[>41;390;0c"), {}},
    {"FocusIn", Typed("\x1b[I"), {}},
    {"FocusOut", Typed("\x1b[O"), {}},
    {"CursorReportIsNoF3", Typed("\x1b[24;80R"), {}},
    {"ShiftF3IsStillF3", Typed("\x1b[1;2R"), {Ext(0x56)}},
    {"X10Mouse", Typed("\x1b[M #!x"), {{'x', 0x2D}}},
    {"X10MouseHighBytes", {TerminalInput::Char(27), TerminalInput::Char('['), TerminalInput::Char('M'),
                           TerminalInput::Char(0x20), TerminalInput::Char(0xE9), TerminalInput::Char(0x1b),
                           TerminalInput::Char('x')}, {{'x', 0x2D}}},
    {"SgrMouse", Typed("\x1b[<0;12;5Mx"), {{'x', 0x2D}}},
    {"UrxvtMouse", Typed("\x1b[32;12;5Mx"), {{'x', 0x2D}}},
    {"Resize", Code(KEY_RESIZE), {}},
    {"Mouse", Code(KEY_MOUSE), {}},
    // ESC with a key: Alt, Shift+Tab.
    {"AltLetter", Typed("\x1bx"), {Ext(0x2D)}},
    {"AltUpperLetter", Typed("\x1bX"), {Ext(0x2D)}},
    {"AltDigit", Typed("\x1b" "1"), {Ext(0x78)}},
    {"AltZero", Typed("\x1b" "0"), {Ext(0x81)}},
    {"AltO", Typed("\x1bO"), {Ext(0x18)}},
    {"AltBracketDropped", Typed("\x1b["), {}},
    {"AltExclamationIsAltOne", Typed("\x1b!"), {Ext(0x78)}},
    {"AltEquals", Typed("\x1b="), {Ext(0x83)}},
    {"AltSpaceIsSpace", Typed("\x1b "), {{' ', 0x39}}},
    {"AltSemicolonDropped", Typed("\x1b;"), {}},
    {"EscTab", Typed("\x1b\t"), {Ext(0x0F)}},
    {"AltEnterDropped", Typed("\x1b\r"), {}},
    {"AltEnterThenKey", Typed("\x1b\rx"), {{'x', 0x2D}}},
    {"EscEsc", Typed("\x1b\x1b"), {{27, 0x01}, {27, 0x01}}},
    {"EscThenDecodedKey", {TerminalInput::Char(27), TerminalInput::Key(KEY_UP)}, {{27, 0x01}, Ext(0x48)}},
    // Escape sequences ncurses did not know.
    {"CsiUp", Typed("\x1b[A"), {Ext(0x48)}},
    {"Ss3Left", Typed("\x1bOD"), {Ext(0x4B)}},
    {"CsiHome", Typed("\x1b[H"), {Ext(0x47)}},
    {"Ss3End", Typed("\x1bOF"), {Ext(0x4F)}},
    {"TildeHome", Typed("\x1b[1~"), {Ext(0x47)}},
    {"RxvtHome", Typed("\x1b[7~"), {Ext(0x47)}},
    {"TildeEnd", Typed("\x1b[4~"), {Ext(0x4F)}},
    {"RxvtEnd", Typed("\x1b[8~"), {Ext(0x4F)}},
    {"TildeIns", Typed("\x1b[2~"), {Ext(0x52)}},
    {"TildeDel", Typed("\x1b[3~"), {Ext(0x53)}},
    {"TildePgUp", Typed("\x1b[5~"), {Ext(0x49)}},
    {"TildePgDn", Typed("\x1b[6~"), {Ext(0x51)}},
    {"Ss3F1", Typed("\x1bOP"), {Ext(0x3B)}},
    {"Ss3F4", Typed("\x1bOS"), {Ext(0x3E)}},
    {"TildeF1", Typed("\x1b[11~"), {Ext(0x3B)}},
    {"TildeF5", Typed("\x1b[15~"), {Ext(0x3F)}},
    {"TildeF6", Typed("\x1b[17~"), {Ext(0x40)}},
    {"TildeF10", Typed("\x1b[21~"), {Ext(0x44)}},
    {"TildeF11Dropped", Typed("\x1b[23~"), {}},
    {"TildeF12Dropped", Typed("\x1b[24~"), {}},
    {"CtrlUpDropped", Typed("\x1b[1;5A"), {}},
    {"LinuxConsoleF1", Typed("\x1b[[A"), {Ext(0x3B)}},
    {"LinuxConsoleF5", Typed("\x1b[[E"), {Ext(0x3F)}},
    {"CsiBackTab", Typed("\x1b[Z"), {Ext(0x0F)}},
    {"CtrlRight", Typed("\x1b[1;5C"), {Ext(0x74)}},
    {"ShiftUpIsUp", Typed("\x1b[1;2A"), {Ext(0x48)}},
    {"ShiftF1Csi", Typed("\x1b[1;2P"), {Ext(0x54)}},
    {"CtrlF5Tilde", Typed("\x1b[15;5~"), {Ext(0x62)}},
    {"AltF1Ss3", Typed("\x1bO3P"), {Ext(0x68)}},
    {"KeypadEnterSs3", Typed("\x1bOM"), {{13, 0x1C}}},
    {"SequenceThenKey", Typed("\x1b[Bx"), {Ext(0x50), {'x', 0x2D}}},
    {"UnknownTilde", Typed("\x1b[99~"), {}},
    {"UnknownFinal", Typed("\x1b[5q"), {}},
    {"PrivateMarker", Typed("\x1b[?1;2c"), {}},
    {"TooManyParameters", Typed("\x1b[1;2;3A"), {}},
    {"OverlongSequenceDropped", Typed("\x1b[1111111111111111A"), {}},
    {"ControlBreaksSequence", Typed("\x1b[1\r"), {{13, 0x1C}}},
    {"IncompleteSequenceDropped", Typed("\x1b[1;"), {}},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderTest, ::testing::ValuesIn(kCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  KeyDecoder decoder;
  std::vector<BiosKey> keys;
  decoder.Feed(TerminalInput::Char(27), keys);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed(TerminalInput::Char('['), keys);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_TRUE(keys.empty());
  decoder.Feed(TerminalInput::Char('A'), keys);
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(keys, (std::vector<BiosKey>{Ext(0x48)}));
}

// A sequence that arrives in pieces, with no pause between them, is still one key.
TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder;
  std::vector<BiosKey> keys;
  for (char32_t c : {U'\x1b', U'[', U'1', U';', U'5'}) decoder.Feed(TerminalInput::Char(c), keys);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed(TerminalInput::Char('C'), keys);
  EXPECT_EQ(keys, (std::vector<BiosKey>{Ext(0x74)}));
}

TEST(KeyDecoder, PauseWithoutSequenceGivesNothing) {
  EXPECT_TRUE(Decode({TerminalInput::Quiet()}).empty());
}

}  // namespace
}  // namespace rlx::host
