#include <gtest/gtest.h>

#include <filesystem>

#include "journey.h"
#include "pty_session.h"

namespace rlx::e2e {
namespace {

TEST(Ending, EscOnTheFileSelectionEndsWithStatusZeroAndLeavesThePicture) {
  TempDirectory directory;
  directory.Write("sample.mtx", kSampleNetwork);
  PtySession::Options options;
  options.stderrToPipe = true;
  PtySession session(directory.path(), options);
  ASSERT_TRUE(session.ModesAtStart().c_lflag & ICANON);
  ASSERT_TRUE(session.ModesAtStart().c_lflag & ECHO);
  ReachFileSelection(session);
  ASSERT_TRUE(session.WaitForText(10, 8, "sample.mtx")) << session.Screen();
  EXPECT_FALSE(session.CursorVisible());
  session.Type(keys::kEsc);

  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(ModesRestored(session));
  EXPECT_TRUE(session.ProcessGroupGone());
  // Back on the normal screen, which now holds the last picture with its colours, and the
  // cursor the program had hidden is shown again.
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.Text(8, 18, 45), "NETHERLOOM VARIABLE EVALUATOR: File selection") << session.Screen();
  EXPECT_EQ(session.Text(18, 14, 54), "< Arrow keys move cursor.  Enter Selects   Esc Exits >");
  EXPECT_EQ(session.Text(9, 6, 1), "\u250C");
  EXPECT_EQ(session.Text(10, 8, 10), "sample.mtx");
  const ScreenCell frame = session.Cell(9, 6);
  EXPECT_EQ(frame.foreground, 3);  // brown
  EXPECT_EQ(frame.background, 7);  // on light grey
  // The program's cursor stood on row 19, empty, below the key line: the shell goes on there.
  EXPECT_EQ(session.CursorColumn(), 1);
  EXPECT_EQ(session.CursorRow(), 19);
  for (int row = session.CursorRow(); row <= 25; ++row) {
    EXPECT_EQ(session.Row(row), std::string(80, ' ')) << "row " << row;
  }
  EXPECT_EQ(session.StandardError(), "");
}

TEST(Ending, EmptyDirectoryEndsAfterTheTitleLeavingNothingBehind) {
  TempDirectory directory;
  PtySession::Options options;
  options.stderrToPipe = true;
  PtySession session(directory.path(), options);
  ASSERT_TRUE(TitleShown(session)) << session.Screen();
  session.Type(keys::kEnter);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(ModesRestored(session));
  EXPECT_FALSE(session.AlternateScreen());
  // The program cleared its screen before it ended: nothing to keep, the shell goes on at the top.
  EXPECT_EQ(session.Screen().find_first_not_of(" \n"), std::string::npos) << session.Screen();
  EXPECT_EQ(session.CursorRow(), 1);
  // The picture says nothing of why: one line does, naming the folder.
  EXPECT_EQ(session.StandardError(),
            "rlx: " + std::filesystem::canonical(directory.path()).string() +
                " holds no weight file (*.mtx): nothing to evaluate.\n");
}

TEST(Ending, RedirectedOutputStillDrawsOnTheTerminal) {
  TempDirectory directory;
  PtySession::Options options;
  options.stdoutToPipe = true;
  PtySession session(directory.path(), options);
  ASSERT_TRUE(TitleShown(session)) << session.Screen();
  session.Type(keys::kEnter);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(ModesRestored(session));
  EXPECT_EQ(session.StandardOutput(), "");
}

}  // namespace
}  // namespace rlx::e2e
