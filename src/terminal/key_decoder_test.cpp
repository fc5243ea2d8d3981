/*
 * Feeds KeyDecoder terminal input one item at a time and compares the key events it gives with the
 * expected ones. The table-driven tests turn byte strings into inputs, with a pause at the end or
 * in the middle, and run them through a new decoder for each case. The cursor answer tests first
 * tell the decoder how many questions were asked, since the same bytes can be an answer or an F3
 * key. The tests written out by hand look at Pending() between characters, which the tables check
 * only at the end.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace rlx::host {

// Found by GoogleTest through the type's namespace.
void PrintTo(const KeyEvent& key, std::ostream* os) {
  *os << "{key " << static_cast<int>(key.key) << ", U+" << std::hex << static_cast<uint32_t>(key.character)
      << std::dec << (key.modifiers.shift ? " Shift" : "") << (key.modifiers.ctrl ? " Ctrl" : "")
      << (key.modifiers.alt ? " Alt" : "") << "}";
}

}  // namespace rlx::host

namespace rlx::terminal {

// Stands outside the unnamed namespace below, because argument-dependent lookup would not find it
// in there. GoogleTest uses it for the position inside the optional when a cursor answer differs.
void PrintTo(const CursorPosition& position, std::ostream* os) {
  *os << "{row " << position.row << ", column " << position.column << "}";
}

namespace {

using host::Key;
using host::KeyEvent;
using host::KeyModifiers;
using host::kAlt;
using host::kCtrl;
using host::kShift;

// One row of a table, filled by position, so the order of the fields matters.
struct Case {
  // Becomes the last part of the test's name, so it must be unique within its suite and hold only
  // letters, digits and underscores.
  const char* name;
  std::vector<TerminalInput> inputs;
  // Compared whole and in order; an empty list means that the input must be consumed without
  // giving a key.
  std::vector<KeyEvent> expected;
};
// Prints just the name, where GoogleTest would otherwise dump the bytes of the structure in its
// messages.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The characters of a byte string, then a pause, as the terminal delivers an unrecognised sequence.
std::vector<TerminalInput> Typed(const std::string& bytes) {
  std::vector<TerminalInput> inputs;
  // The loop variable is unsigned because a plain char may be signed, and a byte above 0x7F would
  // then become a huge character value. Each byte is one character and no UTF-8 is decoded, so the
  // cases beyond ASCII build their inputs another way.
  for (unsigned char c : bytes) inputs.push_back(TerminalInput::Char(c));
  // The pause settles what could still go on: ESC alone becomes Escape, and ESC O becomes Alt+O.
  inputs.push_back(TerminalInput::Quiet());
  return inputs;
}
// Adds no pause, so the check in Decode also shows that such a character leaves nothing pending by
// itself.
std::vector<TerminalInput> Unicode(char32_t c) { return {TerminalInput::Char(c)}; }
KeyEvent Named(Key key, KeyModifiers modifiers = {}) { return KeyEvent::Named(key, modifiers); }
KeyEvent Fn(int number, KeyModifiers modifiers = {}) { return KeyEvent::Function(number, modifiers); }
KeyEvent Char(char32_t c) { return KeyEvent::Typed(c); }
// Control bytes are expected with the lower-case letter: byte 0x01 is Ctrl with 'a', not 'A'.
KeyEvent Ctrl(char32_t c) { return KeyEvent::Typed(c, kCtrl); }
// The case of the letter is kept and no Shift is reported: ESC X is Alt with 'X' and no other
// modifier.
KeyEvent Alt(char32_t c) { return KeyEvent::Typed(c, kAlt); }

// Uses a decoder of its own for each call, so no case can inherit a half-read sequence from the
// one before.
std::vector<KeyEvent> Decode(const std::vector<TerminalInput>& inputs) {
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  // Feed adds to the list and keeps what is there, so the keys of the whole input gather in order.
  for (const TerminalInput& input : inputs) decoder.Feed(input, keys);
  // Every input given here must leave the decoder idle. A failure is recorded but the keys are
  // still returned, so the caller's comparison reports as well.
  EXPECT_FALSE(decoder.Pending());
  return keys;
}

class KeyDecoderTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTest, GivesTheKeyEvents) {
  EXPECT_EQ(Decode(GetParam().inputs), GetParam().expected);
}

// The modifier parameter is one more than the sum of Shift 1, Alt 2 and Ctrl 4: in ESC [1;5A, 5 -
// 1 = 4 is Ctrl, and 8 - 1 = 7 is all three. A final R is F3 with first parameter 1 but a cursor
// report with 24, even when no question was asked. AltDigit splits its literal because a hex
// escape would take the digit 1 as part of itself, and CtrlAt builds its string by length because
// a null byte would end a literal.
const Case kCases[] = {
    // Ordinary characters and the control keys.
    {"Enter", Typed("\r"), {Named(Key::Enter)}},
    {"LoneEsc", Typed("\x1b"), {Named(Key::Escape)}},
    {"Tab", Typed("\t"), {Named(Key::Tab)}},
    {"BackspaceAsDel", Typed("\x7f"), {Named(Key::Backspace)}},
    {"BackspaceAsCtrlH", Typed("\b"), {Named(Key::Backspace)}},
    {"CtrlA", Typed("\x01"), {Ctrl('a')}},
    {"CtrlC", Typed("\x03"), {Ctrl('c')}},
    {"CtrlJ", Typed("\n"), {Ctrl('j')}},
    {"CtrlZ", Typed("\x1a"), {Ctrl('z')}},
    {"CtrlAt", Typed(std::string(1, '\0')), {Ctrl('@')}},
    {"CtrlBackslash", Typed("\x1c"), {Ctrl('\\')}},
    {"CtrlUnderscore", Typed("\x1f"), {Ctrl('_')}},
    {"LowerLetter", Typed("a"), {Char('a')}},
    {"UpperLetter", Typed("Q"), {Char('Q')}},
    {"Space", Typed(" "), {Char(' ')}},
    {"Punctuation", Typed("/"), {Char('/')}},
    {"SeveralCharacters", Typed("ab"), {Char('a'), Char('b')}},
    // Characters beyond ASCII come as they are; what a PC makes of them is not the terminal's.
    {"AccentedLetter", Unicode(U'\u00E9'), {Char(U'\u00E9')}},
    {"OutsideTheCodePage", Unicode(U'\u20AC'), {Char(U'\u20AC')}},
    {"C1ControlIsNoKey", Unicode(char32_t{0x85}), {}},
    // Terminal replies and mouse reports, consumed whole.
    {"OscColourReplyBell", Typed("\x1b]11;rgb:0000/0000/0000\x07x"), {Char('x')}},
    {"OscColourReplySt", Typed("\x1b]10;rgb:aaaa/aaaa/aaaa\x1b\\x"), {Char('x')}},
    {"OscThenEsc", Typed("\x1b]11;rgb:0/0/0\x07\x1b"), {Named(Key::Escape)}},
    {"DcsReply", Typed("\x1bP1$r0m\x1b\\\r"), {Named(Key::Enter)}},
    {"OscCutShortByPause", {TerminalInput::Char(27), TerminalInput::Char(']'), TerminalInput::Char('1'),
                            TerminalInput::Quiet(), TerminalInput::Char('x')}, {Char('x')}},
    {"PrimaryDeviceAttributes", Typed("\x1b[?64;1;2c"), {}},
    {"SecondaryDeviceAttributes", Typed("\x1b[>41;390;0c"), {}},
    {"FocusIn", Typed("\x1b[I"), {}},
    {"FocusOut", Typed("\x1b[O"), {}},
    {"CursorReportIsNoF3", Typed("\x1b[24;80R"), {}},
    {"ShiftF3IsStillF3", Typed("\x1b[1;2R"), {Fn(3, kShift)}},
    {"X10Mouse", Typed("\x1b[M #!x"), {Char('x')}},
    {"X10MouseHighBytes", {TerminalInput::Char(27), TerminalInput::Char('['), TerminalInput::Char('M'),
                           TerminalInput::Char(0x20), TerminalInput::Char(0xE9), TerminalInput::Char(0x1b),
                           TerminalInput::Char('x')}, {Char('x')}},
    {"SgrMouse", Typed("\x1b[<0;12;5Mx"), {Char('x')}},
    {"UrxvtMouse", Typed("\x1b[32;12;5Mx"), {Char('x')}},
    // ESC with a key: Alt, Shift+Tab.
    {"AltLetter", Typed("\x1bx"), {Alt('x')}},
    {"AltUpperLetter", Typed("\x1bX"), {Alt('X')}},
    {"AltDigit", Typed("\x1b" "1"), {Alt('1')}},
    {"AltO", Typed("\x1bO"), {Alt('O')}},
    {"AltBracketIsNoKey", Typed("\x1b["), {}},
    {"AltPunctuation", Typed("\x1b;"), {Alt(';')}},
    {"AltSpace", Typed("\x1b "), {Alt(' ')}},
    {"AltAccentedLetter", {TerminalInput::Char(27), TerminalInput::Char(U'\u00E9')}, {Alt(U'\u00E9')}},
    {"EscTab", Typed("\x1b\t"), {Named(Key::Tab, kShift)}},
    {"AltEnter", Typed("\x1b\r"), {Named(Key::Enter, kAlt)}},
    {"AltEnterThenKey", Typed("\x1b\rx"), {Named(Key::Enter, kAlt), Char('x')}},
    {"EscEsc", Typed("\x1b\x1b"), {Named(Key::Escape), Named(Key::Escape)}},
    {"EscThenControl", Typed("\x1b\x7f"), {Named(Key::Escape), Named(Key::Backspace)}},
    // Escape sequences.
    {"CsiUp", Typed("\x1b[A"), {Named(Key::Up)}},
    {"Ss3Left", Typed("\x1bOD"), {Named(Key::Left)}},
    {"CsiHome", Typed("\x1b[H"), {Named(Key::Home)}},
    {"Ss3End", Typed("\x1bOF"), {Named(Key::End)}},
    {"TildeHome", Typed("\x1b[1~"), {Named(Key::Home)}},
    {"RxvtHome", Typed("\x1b[7~"), {Named(Key::Home)}},
    {"TildeEnd", Typed("\x1b[4~"), {Named(Key::End)}},
    {"RxvtEnd", Typed("\x1b[8~"), {Named(Key::End)}},
    {"TildeIns", Typed("\x1b[2~"), {Named(Key::Insert)}},
    {"TildeDel", Typed("\x1b[3~"), {Named(Key::Delete)}},
    {"TildePgUp", Typed("\x1b[5~"), {Named(Key::PageUp)}},
    {"TildePgDn", Typed("\x1b[6~"), {Named(Key::PageDown)}},
    {"Ss3F1", Typed("\x1bOP"), {Fn(1)}},
    {"Ss3F4", Typed("\x1bOS"), {Fn(4)}},
    {"TildeF1", Typed("\x1b[11~"), {Fn(1)}},
    {"TildeF5", Typed("\x1b[15~"), {Fn(5)}},
    {"TildeF6", Typed("\x1b[17~"), {Fn(6)}},
    {"TildeF10", Typed("\x1b[21~"), {Fn(10)}},
    {"TildeF11", Typed("\x1b[23~"), {Fn(11)}},
    {"TildeF12", Typed("\x1b[24~"), {Fn(12)}},
    {"CtrlUp", Typed("\x1b[1;5A"), {Named(Key::Up, kCtrl)}},
    {"LinuxConsoleF1", Typed("\x1b[[A"), {Fn(1)}},
    {"LinuxConsoleF5", Typed("\x1b[[E"), {Fn(5)}},
    {"CsiBackTab", Typed("\x1b[Z"), {Named(Key::Tab, kShift)}},
    {"CtrlRight", Typed("\x1b[1;5C"), {Named(Key::Right, kCtrl)}},
    {"ShiftUp", Typed("\x1b[1;2A"), {Named(Key::Up, kShift)}},
    {"CtrlAltShiftUp", Typed("\x1b[1;8A"), {Named(Key::Up, KeyModifiers{true, true, true})}},
    {"ShiftF1Csi", Typed("\x1b[1;2P"), {Fn(1, kShift)}},
    {"CtrlF5Tilde", Typed("\x1b[15;5~"), {Fn(5, kCtrl)}},
    {"CtrlDelTilde", Typed("\x1b[3;5~"), {Named(Key::Delete, kCtrl)}},
    {"AltF1Ss3", Typed("\x1bO3P"), {Fn(1, kAlt)}},
    {"KeypadEnterSs3", Typed("\x1bOM"), {Named(Key::Enter)}},
    {"SequenceThenKey", Typed("\x1b[Bx"), {Named(Key::Down), Char('x')}},
    {"UnknownTilde", Typed("\x1b[99~"), {}},
    {"UnknownFinal", Typed("\x1b[5q"), {}},
    {"PrivateMarker", Typed("\x1b[?1;2c"), {}},
    {"TooManyParameters", Typed("\x1b[1;2;3A"), {}},
    {"OverlongSequenceDropped", Typed("\x1b[1111111111111111A"), {}},
    {"ControlBreaksSequence", Typed("\x1b[1\r"), {Named(Key::Enter)}},
    {"IncompleteSequenceDropped", Typed("\x1b[1;"), {}},
};

// The lambda names each test after its case, as in Keys/KeyDecoderTest.GivesTheKeyEvents/LoneEsc,
// instead of by its index, so a single case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderTest, ::testing::ValuesIn(kCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// What a pause does in each state of a sequence, and what follows it: a pause ends the state,
// and the next character is a key of its own.
std::vector<TerminalInput> Cut(const std::string& before, const std::string& after) {
  std::vector<TerminalInput> inputs;
  for (unsigned char c : before) inputs.push_back(TerminalInput::Char(c));
  // The place of this pause is the point of the helper: ESC, pause, x gives Escape and then 'x',
  // while ESC x without it is Alt+x.
  inputs.push_back(TerminalInput::Quiet());
  // No pause follows this part, so it has to be decided by its own characters.
  for (unsigned char c : after) inputs.push_back(TerminalInput::Char(c));
  return inputs;
}

// Serves two tables, the sequences cut by a pause and those broken by another character, which are
// told apart by the prefix of their suites.
class KeyDecoderPauseTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderPauseTest, EndsTheStateItCameIn) {
  EXPECT_EQ(Decode(GetParam().inputs), GetParam().expected);
}

// Only two of the unfinished states give a key at the pause: ESC becomes Escape and ESC O becomes
// Alt+O. The others are dropped without a trace, also an ESC that might have begun a string's
// terminator. The character after the pause must not complete the old sequence: ESC [1;5, pause, A
// is the letter 'A', not Ctrl+Up.
const Case kPauses[] = {
    {"InGround", Cut("", "x"), {Char('x')}},
    {"AfterEscape", Cut("\x1b", "x"), {Named(Key::Escape), Char('x')}},
    {"AfterBareSs3", Cut("\x1bO", "x"), {Alt('O'), Char('x')}},
    {"AfterSs3Modifier", Cut("\x1bO5", "x"), {Char('x')}},
    {"InControlSequence", Cut("\x1b[1;5", "A"), {Char('A')}},
    {"InOverlongControlSequence", Cut("\x1b[1111111111111111", "A"), {Char('A')}},
    {"InControlString", Cut("\x1b]11;rgb", "x"), {Char('x')}},
    {"AtControlStringEscape", Cut("\x1b]11;rgb\x1b", "x"), {Char('x')}},
    {"InMouseReport", Cut("\x1b[M ", "x"), {Char('x')}},
    {"In8BitControlString", {TerminalInput::Char(0x9D), TerminalInput::Char('1'), TerminalInput::Quiet(),
                             TerminalInput::Char('x')}, {Char('x')}},
};

INSTANTIATE_TEST_SUITE_P(States, KeyDecoderPauseTest, ::testing::ValuesIn(kPauses),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// What breaks a sequence before its end without a pause.
const Case kBreaks[] = {
    {"Ss3UnknownFinalBare", Typed("\x1bOx"), {Alt('O'), Char('x')}},
    {"Ss3UnknownFinalWithModifier", Typed("\x1bO5xy"), {Char('y')}},
    {"Ss3EscapeBare", Typed("\x1bO\x1b"), {Alt('O'), Named(Key::Escape)}},
    {"ControlSequenceBrokenByEscape", Typed("\x1b[1\x1b[A"), {Named(Key::Up)}},
    {"StringEscapeStartsAKey", Typed("\x1b]0;t\x1b[B"), {Named(Key::Down)}},
    {"StringEscapeThenAlt", Typed("\x1b]0;t\x1bx"), {Alt('x')}},
    {"EightBitStringTerminator", {TerminalInput::Char(0x90), TerminalInput::Char('1'),
                                   TerminalInput::Char(0x9C), TerminalInput::Char('x')}, {Char('x')}},
};

// In the table above, ESC O x gives back Alt+O and 'x', but once a modifier was read, as in ESC
// O5x, the unknown final is lost with its sequence and only the 'y' after it is a key. An ESC that
// breaks a control string starts a new sequence: followed by [B it is Down.
INSTANTIATE_TEST_SUITE_P(Breaks, KeyDecoderPauseTest, ::testing::ValuesIn(kBreaks),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// No pause is fed here, so the decoder must hold ESC and ESC [ back without giving a key, and
// finish on the final letter alone.
TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  decoder.Feed(TerminalInput::Char(27), keys);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed(TerminalInput::Char('['), keys);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_TRUE(keys.empty());
  decoder.Feed(TerminalInput::Char('A'), keys);
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(keys, (std::vector<KeyEvent>{Named(Key::Up)}));
}

// A sequence that arrives in pieces, with no pause between them, is still one key.
TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  for (char32_t c : {U'\x1b', U'[', U'1', U';', U'5'}) decoder.Feed(TerminalInput::Char(c), keys);
  // After the digit 5 the sequence is still open. Were it given up here, the C below would arrive
  // as a letter instead of completing Ctrl+Right.
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed(TerminalInput::Char('C'), keys);
  EXPECT_EQ(keys, (std::vector<KeyEvent>{Named(Key::Right, kCtrl)}));
}

// The terminal's answers to the question where its cursor is, however late they come: never a
// key, and the latest question's answer kept.
struct AnswerCase {
  const char* name;
  // How many times the decoder is told to expect a report before it gets any input.
  int questions;
  // The bytes from the terminal, keys and answers mixed; the test adds the closing pause.
  std::string received;
  std::vector<KeyEvent> keys;
  // Counted from zero, while the terminal counts from one; empty while the latest question has no
  // answer.
  std::optional<CursorPosition> latest;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

// Needs its own fixture because the parameter type differs from that of the key tables.
class KeyDecoderAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(KeyDecoderAnswerTest, TakesTheAnswersAsNoKeys) {
  KeyDecoder decoder;
  // All questions are asked before the first byte arrives, which is how an answer to an earlier
  // one can come in while a later one is open.
  for (int question = 0; question < GetParam().questions; ++question) decoder.AwaitCursorReport();
  std::vector<KeyEvent> keys;
  for (const TerminalInput& input : Typed(GetParam().received)) decoder.Feed(input, keys);
  EXPECT_EQ(keys, GetParam().keys);
  EXPECT_EQ(decoder.LatestCursorReport(), GetParam().latest);
}

// With a question open, ESC [1;5R is row 0, column 4, although the same bytes could mean Ctrl+F3.
// Answers are matched to questions in order: of two questions, a single answer belongs to the
// first, so the latest stays empty until the second comes. Once each question is answered, ESC
// [1;2R is Shift+F3 again.
const AnswerCase kAnswers[] = {
    {"OnTheTopRowIsNoF3", 1, "\x1b[1;1R\r", {Named(Key::Enter)}, CursorPosition{0, 0}},
    {"ColumnLikeAModifierIsNoCtrlF3", 1, "\x1b[1;5Rx", {Char('x')}, CursorPosition{0, 4}},
    {"KeysAroundIt", 1, "a\x1b[12;40Rb", {Char('a'), Char('b')}, CursorPosition{11, 39}},
    {"AnEarlierQuestionsAnswerIsNotTheLatest", 2, "\x1b[1;1R", {}, std::nullopt},
    {"BothAnswers", 2, "\x1b[1;1R\x1b[2;1R", {}, CursorPosition{1, 0}},
    {"AfterTheAnswerShiftF3IsAKeyAgain", 1, "\x1b[3;1R\x1b[1;2R", {Fn(3, kShift)}, CursorPosition{2, 0}},
    {"WithoutAQuestionTheTopRowIsF3", 0, "\x1b[1;1R", {Fn(3)}, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Answers, KeyDecoderAnswerTest, ::testing::ValuesIn(kAnswers),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A pause is not a key by itself: with no ESC before it, it must not give Escape.
TEST(KeyDecoder, PauseWithoutSequenceGivesNothing) {
  EXPECT_TRUE(Decode({TerminalInput::Quiet()}).empty());
}

}  // namespace
}  // namespace rlx::terminal
