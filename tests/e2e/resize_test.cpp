/*
 * Runs the program in a pseudo-terminal on both sides of the 80 x 25 minimum, checking that a
 * notice stands in for the title below it and gives way once both dimensions suffice. Each step
 * waits for the expected screen before it types or checks that a text is absent. The directories
 * stay empty, so an accepted key at the title ends the run with 0.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "journey.h"
#include "pty_session.h"

namespace rlx::e2e {
namespace {

// The screen's words as one line, however the notice was wrapped.
std::string Words(const PtySession& session) {
  std::istringstream in(session.Screen());
  // Line breaks and padding collapse to one space: "at least", a break, then "80 columns" gives
  // "at least 80 columns".
  std::string words, word;
  while (in >> word) words += (words.empty() ? "" : " ") + word;
  return words;
}

// Columns come first here, rows first in Resize: Resize(25, 79) pairs with 79, 25.
bool NoticeShown(PtySession& session, int columns, int rows) {
  const std::string notice = "The evaluator needs a terminal of at least 80 columns and 25 rows; this one has " +
                             std::to_string(columns) + " x " + std::to_string(rows) + ".";
  return session.WaitFor([&] { return Words(session).find(notice) != std::string::npos; });
}

TEST(Resize, SmallAtTheStartShowsTheNoticeUntilLargeEnough) {
  TempDirectory directory;
  PtySession::Options options;
  options.rows = 20;
  options.columns = 60;
  PtySession session(directory.path(), options);
  ASSERT_TRUE(NoticeShown(session, 60, 20)) << session.Screen();
  EXPECT_EQ(Words(session).find("NETHERLOOM"), std::string::npos);

  session.Resize(25, 80);
  ASSERT_TRUE(TitleShown(session)) << session.Screen();
  EXPECT_EQ(Words(session).find("The evaluator needs"), std::string::npos);
}

TEST(Resize, ShrinkingShowsTheNoticeAndKeysTypedMeanwhileAreDropped) {
  TempDirectory directory;
  PtySession session(directory.path());
  ASSERT_TRUE(TitleShown(session)) << session.Screen();

  // One column short with just enough rows: width alone brings the notice.
  session.Resize(25, 79);
  ASSERT_TRUE(NoticeShown(session, 79, 25)) << session.Screen();
  session.Type(keys::kEnter);  // would leave the title screen and end the run
  // An exit that must not happen cannot be waited for, so the key gets time to act.
  session.Settle();
  EXPECT_TRUE(session.Running());

  session.Resize(30, 100);  // larger than needed: the picture sits at the top-left
  ASSERT_TRUE(TitleShown(session)) << session.Screen();
  EXPECT_EQ(session.Text(1, 2, 1), "\u2554");
  EXPECT_TRUE(session.Running());
  session.Type(keys::kEnter);
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace rlx::e2e
