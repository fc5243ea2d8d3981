#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <ostream>
#include <string>

#include "journey.h"
#include "pty_session.h"

namespace rlx::e2e {
namespace {

struct KindCase {
  const char* name;
  const char* term;
  bool alternateScreen;  // else the picture is drawn over the shell's screen and kept in place
  bool colours;          // else light backgrounds are shown in reverse video
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class TerminalKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(TerminalKindTest, ShowsThePictureAndKeepsIt) {
  const KindCase& kind = GetParam();
  TempDirectory directory;
  directory.Write("sample.mtx", kSampleNetwork);
  PtySession::Options options;
  options.environment["TERM"] = kind.term;
  PtySession session(directory.path(), options);
  ReachFileSelection(session);
  ASSERT_TRUE(session.WaitForText(9, 6, "\u250C")) << session.Screen();
  EXPECT_EQ(session.AlternateScreen(), kind.alternateScreen);

  const ScreenCell frame = session.Cell(9, 6);  // brown on light grey
  const ScreenCell name = session.Cell(10, 8);  // black on light grey, highlighted: grey on blue
  if (kind.colours) {
    EXPECT_EQ(frame.foreground, 3);
    EXPECT_EQ(frame.background, 7);
    EXPECT_EQ(name.background, 4);
  } else {
    // Without colours the PC has a monochrome display adapter: 70h is reverse video, the bar's
    // 17h and the frame's 76h show as normal text.
    EXPECT_FALSE(frame.reverse);
    EXPECT_FALSE(name.reverse);
    EXPECT_TRUE(session.Cell(11, 8).reverse);
  }

  session.Type(keys::kEsc);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(ModesRestored(session));
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_EQ(session.Text(8, 18, 45), "NETHERLOOM VARIABLE EVALUATOR: File selection") << session.Screen();
  EXPECT_EQ(session.Text(17, 6, 1), "\u2514");
  EXPECT_EQ(session.Text(18, 14, 54), "< Arrow keys move cursor.  Enter Selects   Esc Exits >");
  // The program's cursor stood on row 19, empty, below the key line: the shell goes on there.
  EXPECT_EQ(session.CursorColumn(), 1);
  EXPECT_EQ(session.CursorRow(), 19);
  for (int row = session.CursorRow(); row <= 25; ++row) {
    EXPECT_EQ(session.Row(row), std::string(80, ' ')) << "row " << row;
  }
}

const KindCase kKinds[] = {
    {"Xterm256", "xterm-256color", true, true},
    {"Xterm8", "xterm", true, true},
    {"LinuxConsole", "linux", false, true},
    {"Vt100", "vt100", false, false},
};

INSTANTIATE_TEST_SUITE_P(Kinds, TerminalKindTest, ::testing::ValuesIn(kKinds),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct ColourCase {
  const char* name;
  const char* term;
  const char* colorterm;  // null: unset
  bool direct;            // else the 256-colour palette's entries
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class ColourKindTest : public ::testing::TestWithParam<ColourCase> {};

// The frame is brown on light grey by the PC's own values, AA5500 on AAAAAA, in direct colour;
// else as the palette's 130 on 248.
TEST_P(ColourKindTest, DrawsThePcColoursByTheirValues) {
  const ColourCase& kind = GetParam();
  if (!std::filesystem::exists("/usr/share/terminfo/x/xterm-direct") && !std::filesystem::exists("/lib/terminfo/x/xterm-direct")) {
    GTEST_SKIP() << "no xterm-direct description here (Debian: ncurses-term)";
  }
  TempDirectory directory;
  directory.Write("sample.mtx", kSampleNetwork);
  PtySession::Options options;
  options.environment["TERM"] = kind.term;
  if (kind.colorterm != nullptr) options.environment["COLORTERM"] = kind.colorterm;
  PtySession session(directory.path(), options);
  ReachFileSelection(session);
  ASSERT_TRUE(session.WaitForText(9, 6, "\u250C")) << session.Screen();
  const ScreenCell frame = session.Cell(9, 6);
  const ScreenCell bar = session.Cell(10, 8);  // light grey on blue
  const ScreenCell name = session.Cell(11, 8);  // black on light grey
  if (kind.direct) {
    EXPECT_EQ(frame.foregroundRgb, 0xAA5500);
    EXPECT_EQ(frame.backgroundRgb, 0xAAAAAA);
    EXPECT_EQ(bar.backgroundRgb, 0x0000AA);
    EXPECT_EQ(name.foregroundRgb, 0x010101);  // the description's 0-7 are the ANSI colours
  } else {
    EXPECT_EQ(frame.foreground, 3);
    EXPECT_EQ(frame.background, 7);
    EXPECT_EQ(bar.background, 4);
    EXPECT_EQ(name.foreground, 0);
    EXPECT_EQ(frame.foregroundRgb, -1);
  }
  session.Type(keys::kEsc);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(ModesRestored(session));
  // The picture left behind keeps the colours, in plain SGR.
  const ScreenCell left = session.Cell(9, 6);
  if (kind.direct) {
    EXPECT_EQ(left.foregroundRgb, 0xAA5500);
    EXPECT_EQ(left.backgroundRgb, 0xAAAAAA);
    EXPECT_EQ(session.Cell(11, 8).foregroundRgb, 0x000000);
  } else {
    EXPECT_EQ(left.foreground, 3);
  }
}

const ColourCase kColourKinds[] = {
    {"TrueColourAsksForTheDirectSibling", "xterm-256color", "truecolor", true},
    {"TwentyFourBit", "xterm-256color", "24bit", true},
    {"DirectDescriptionItself", "xterm-direct", "truecolor", true},
    {"DirectDescriptionWithoutColorterm", "xterm-direct", nullptr, true},
    {"ColortermUnset", "xterm-256color", nullptr, false},
    {"ColortermOtherValue", "xterm-256color", "yes", false},
    {"NoDirectSiblingKnown", "screen-256color", "truecolor", false},
};

INSTANTIATE_TEST_SUITE_P(Colours, ColourKindTest, ::testing::ValuesIn(kColourKinds),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct DisplayCase {
  const char* name;
  const char* display;
  bool monochrome;
};
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class DisplaySettingTest : public ::testing::TestWithParam<DisplayCase> {};

// RLX_DISPLAY picks the PC's adapter whatever the terminal can do; a monochrome one shows its
// attributes as a monochrome monitor does.
TEST_P(DisplaySettingTest, ShowsTheAttributesOfTheChosenAdapter) {
  TempDirectory directory;
  directory.Write("sample.mtx", kSampleNetwork);
  PtySession::Options options;
  options.environment["RLX_DISPLAY"] = GetParam().display;
  PtySession session(directory.path(), options);
  ReachFileSelection(session);
  ASSERT_TRUE(session.WaitForText(9, 6, "\u250C")) << session.Screen();
  const ScreenCell frame = session.Cell(9, 6);
  const ScreenCell list = session.Cell(11, 8);
  if (GetParam().monochrome) {
    EXPECT_TRUE(list.reverse);
    EXPECT_NE(frame.foreground, 3);  // no brown: light grey (or the default) on black
    EXPECT_NE(frame.background, 7);
  } else {
    EXPECT_FALSE(list.reverse);
    EXPECT_EQ(frame.foreground, 3);
    EXPECT_EQ(frame.background, 7);
  }
  session.Type(keys::kEsc);
  EXPECT_EQ(session.WaitForExit(), 0);
}

const DisplayCase kDisplays[] = {
    {"Mda", "mda", true}, {"Hercules", "hercules", true}, {"Cga", "cga", false}, {"Ega", "ega", false},
};
INSTANTIATE_TEST_SUITE_P(Displays, DisplaySettingTest, ::testing::ValuesIn(kDisplays),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(DisplaySetting, UnknownAdapterListsTheNamesAndExits2) {
  TempDirectory directory;
  PtySession::Options options;
  options.environment["RLX_DISPLAY"] = "svga";
  options.stderrToPipe = true;
  PtySession session(directory.path(), options);
  EXPECT_EQ(session.WaitForExit(), 2);
  const std::string said = session.StandardError();
  EXPECT_NE(said.find("svga"), std::string::npos) << said;
  EXPECT_NE(said.find("mda, hercules, cga"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
}

}  // namespace
}  // namespace rlx::e2e
