#include <gtest/gtest.h>

#include <ostream>
#include <optional>
#include <string>

#include "journey.h"
#include "pty_session.h"

namespace rlx::e2e {
namespace {

class TitleScreenTest : public ::testing::Test {
 protected:
  TempDirectory directory;
};

TEST_F(TitleScreenTest, ShowsFrameAndTitleInTheirCells) {
  PtySession session(directory.path());
  // The picture arrives in several reads: wait for its last cell too.
  ASSERT_TRUE(session.WaitForText(14, 21, "NETHERLOOM")) << session.Screen();
  ASSERT_TRUE(session.WaitForText(23, 78, "\u255D")) << session.Screen();
  EXPECT_EQ(session.Text(14, 36, 8), "VARIABLE");
  EXPECT_EQ(session.Text(14, 51, 9), "EVALUATOR");
  EXPECT_EQ(session.Text(1, 2, 1), "\u2554");
  EXPECT_EQ(session.Text(1, 3, 1), "\u2550");
  EXPECT_EQ(session.Text(1, 78, 1), "\u2557");
  EXPECT_EQ(session.Text(23, 2, 1), "\u255A");
  EXPECT_EQ(session.Text(2, 3, 2), "\u25A0\u2591");
  EXPECT_EQ(session.Text(13, 17, 1), "\u2500");
  EXPECT_EQ(session.Text(1, 1, 1), " ");
  EXPECT_TRUE(session.AlternateScreen());
  // The console's cursor, after 23 lines each ended by a line break.
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.CursorRow(), 24);
  EXPECT_EQ(session.CursorColumn(), 1);
  // Light grey on black, set explicitly: black even where the terminal's own background is light.
  const ScreenCell corner = session.Cell(1, 2);
  EXPECT_FALSE(corner.reverse);
  EXPECT_FALSE(corner.bold);
  EXPECT_EQ(corner.foreground, 7);
  EXPECT_EQ(corner.background, 0);
  EXPECT_TRUE(session.Running());
}

struct LocaleCase {
  const char* name;
  std::optional<std::string> lang;
};
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class LocaleTest : public ::testing::TestWithParam<LocaleCase> {};

// The glyphs need a UTF-8 locale; without one in the environment the program takes one itself.
TEST_P(LocaleTest, DrawsTheGlyphsWhateverTheLocale) {
  TempDirectory directory;
  PtySession::Options options;
  options.environment["LANG"] = GetParam().lang;
  PtySession session(directory.path(), options);
  ASSERT_TRUE(session.WaitForText(23, 78, "\u255D")) << session.Screen();
  EXPECT_EQ(session.Text(1, 2, 2), "\u2554\u2550");
  EXPECT_EQ(session.Text(2, 3, 2), "\u25A0\u2591");
}

const LocaleCase kLocales[] = {{"Utf8", "C.UTF-8"}, {"Unset", std::nullopt}, {"C", "C"}, {"Posix", "POSIX"}};

INSTANTIATE_TEST_SUITE_P(Locales, LocaleTest, ::testing::ValuesIn(kLocales),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Any key, an extended one included, leaves the title screen; in an empty directory the program
// then ends at once, since there is no weight file to choose.
struct KeyCase {
  const char* name;
  std::string_view bytes;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class AnyKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AnyKeyTest, LeavesTheTitleScreen) {
  TempDirectory directory;
  PtySession session(directory.path());
  ASSERT_TRUE(session.WaitForText(14, 21, "NETHERLOOM")) << session.Screen();
  session.Type(GetParam().bytes);
  EXPECT_EQ(session.WaitForExit(), 0) << session.Screen();
}

const KeyCase kKeys[] = {
    {"Enter", keys::kEnter}, {"Up", keys::kUp},   {"Down", keys::kDown}, {"F1", keys::kF1},
    {"PgDn", keys::kPgDn},   {"Letter", "q"},     {"Esc", keys::kEsc},   {"CtrlC", "\x03"},
    {"Accented", "\xC3\xA9"},
};

INSTANTIATE_TEST_SUITE_P(Keys, AnyKeyTest, ::testing::ValuesIn(kKeys),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The key that leaves the title screen is used up there: Esc does not also leave the file
// selection, and an arrow does not move its highlight.
TEST_P(AnyKeyTest, IsNotPassedOnToTheFileSelection) {
  TempDirectory directory;
  directory.Write("first.mtx", kSampleNetwork);
  directory.Write("second.mtx", kSampleNetwork);
  PtySession session(directory.path());
  ASSERT_TRUE(TitleShown(session)) << session.Screen();
  session.Type(GetParam().bytes);
  ASSERT_TRUE(FileSelectionShown(session)) << session.Screen();
  session.Settle();
  EXPECT_TRUE(session.Running());
  const ScreenCell firstName = session.Cell(10, 8);
  EXPECT_EQ(firstName.background, 4) << "the highlight is still on the first name";
}

}  // namespace
}  // namespace rlx::e2e
