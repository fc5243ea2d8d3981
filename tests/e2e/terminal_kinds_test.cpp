#include <gtest/gtest.h>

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
    EXPECT_TRUE(frame.reverse);
    EXPECT_FALSE(name.reverse);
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

}  // namespace
}  // namespace rlx::e2e
