// A terminal window made too small on any screen shows the notice, and made large enough again
// shows exactly the picture it showed before, cell by cell, colours included.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "journey.h"
#include "pty_session.h"

namespace rlx::e2e {
namespace {

bool SameCell(const ScreenCell& a, const ScreenCell& b) {
  return a.text == b.text && a.bold == b.bold && a.underline == b.underline && a.reverse == b.reverse &&
         a.blink == b.blink && a.foreground == b.foreground && a.background == b.background;
}

// The cells lie row by row, so the cell at row r and column c has index (r - 1) * 80 + (c - 1):
// row 2, column 1 is cells[80].
struct Picture {
  std::vector<ScreenCell> cells;
  bool cursorVisible = false;
  int cursorRow = 0, cursorColumn = 0;
};

Picture Snapshot(const PtySession& session) {
  Picture picture;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) picture.cells.push_back(session.Cell(row, column));
  }
  picture.cursorVisible = session.CursorVisible();
  picture.cursorRow = session.CursorRow();
  picture.cursorColumn = session.CursorColumn();
  return picture;
}

// Takes a fresh snapshot on each call, so a wait can poll it until the redraw is complete.
bool Shows(const PtySession& session, const Picture& picture) {
  const Picture now = Snapshot(session);
  if (now.cursorVisible != picture.cursorVisible) return false;
  // The position counts only while the cursor is visible; a hidden one may rest elsewhere without
  // changing the picture.
  if (picture.cursorVisible && (now.cursorRow != picture.cursorRow || now.cursorColumn != picture.cursorColumn)) {
    return false;
  }
  // Both pictures come from Snapshot and hold 2000 cells, so one index serves both.
  for (size_t i = 0; i < picture.cells.size(); ++i) {
    if (!SameCell(now.cells[i], picture.cells[i])) return false;
  }
  return true;
}

// The screen's words as one line, however the notice was wrapped.
std::string Words(const PtySession& session) {
  // Reading word by word turns each run of blanks and line ends into one space: "80" ending a row
  // and "columns" starting the next give "80 columns". A word split across rows would stay split.
  std::istringstream in(session.Screen());
  std::string words, word;
  while (in >> word) words += (words.empty() ? "" : " ") + word;
  return words;
}

struct ResizeCase {
  const char* name;
  // Returns void because the ASSERT macros inside need it; the test learns of a failure from
  // HasFatalFailure.
  void (*reach)(PtySession& session);  // from the start to the screen, its picture complete
  int rows, columns;                    // the smaller window
};
// Found by GoogleTest through the argument's namespace, so a failing case prints its name, not its
// bytes.
void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

// One row short, one column short, short both ways, and short of rows though wider than needed.
const ResizeCase kResizes[] = {
    {"Title", [](PtySession& session) { ASSERT_TRUE(TitleShown(session)) << session.Screen(); }, 24, 80},
    {"FileSelection", [](PtySession& session) { ReachFileSelection(session); }, 25, 79},
    {"OutputControl",
     [](PtySession& session) {
       ChooseFirstWeightFile(session);
       ASSERT_TRUE(session.WaitForText(14, 19, "< Arrow keys move cursor.  Enter Selects >")) << session.Screen();
     },
     12, 40},
    {"ScreenReport",
     [](PtySession& session) {
       ChooseFirstWeightFile(session);
       ChooseDestination(session, 1);
       // Input 2 is the sample's last, so its row shows that both results have arrived.
       ASSERT_TRUE(session.WaitForText(6, 1, "Input: 2      8")) << session.Screen();
     },
     20, 100},
};

class ResizeTest : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeTest, NoticeWhileSmallThenThePictureAsItWas) {
  const ResizeCase& resize = GetParam();
  TempDirectory directory;
  directory.Write("sample.mtx", kSampleNetwork);
  PtySession session(directory.path());
  resize.reach(session);
  // A failed ASSERT leaves only the function it stands in, so the test has to stop itself here.
  if (HasFatalFailure()) return;
  session.Settle();  // the whole picture has arrived
  const Picture before = Snapshot(session);

  session.Resize(resize.rows, resize.columns);
  // The notice gives columns first, the reverse of Resize: 24 rows by 80 columns reads "80 x 24".
  const std::string notice = "The evaluator needs a terminal of at least 80 columns and 25 rows; this one has " +
                             std::to_string(resize.columns) + " x " + std::to_string(resize.rows) + ".";
  // Seeing the notice first proves that the old picture was replaced, so the match below can't
  // come from a screen that never changed.
  ASSERT_TRUE(session.WaitFor([&] { return Words(session).find(notice) != std::string::npos; })) << session.Screen();

  session.Resize(25, 80);
  EXPECT_TRUE(session.WaitFor([&] { return Shows(session, before); })) << session.Screen();
  EXPECT_TRUE(session.Running());
}

INSTANTIATE_TEST_SUITE_P(Screens, ResizeTest, ::testing::ValuesIn(kResizes),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace rlx::e2e
