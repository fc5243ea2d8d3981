// One user's session from the title screen through every destination and back to the list.
#include <gtest/gtest.h>

#include <string>

#include "journey.h"
#include "pty_session.h"

namespace rlx::e2e {
namespace {

// 21 inputs, one hidden unit, one output: input i has relevance i.
std::string TwentyOneInputs() {
  std::string text = "weights 0 3 21 1 1 \r\n";
  for (int i = 1; i <= 21; ++i) {
    char column[16];
    std::snprintf(column, sizeof column, "%7d", i);
    text += column;
  }
  return text + "\r\n\r\n      1\r\n";
}

TEST(Journey, EveryDestinationAndBackToAListReadAfresh) {
  TempDirectory directory;
  directory.Write("ROWS.mtx", TwentyOneInputs());
  directory.Write("print", "#!/bin/sh\ncat > \"$1\"\n");
  chmod((directory.path() / "print").c_str(), 0755);
  PtySession::Options options;
  options.environment["RLX_PRINTER_COMMAND"] =
      (directory.path() / "print").string() + " " + (directory.path() / "printed").string();
  PtySession session(directory.path(), options);

  // The screen: a pause after 20 rows, then row 21 and the final wait.
  ChooseFirstWeightFile(session);
  ChooseDestination(session, 1);
  ASSERT_TRUE(session.WaitForText(23, 1, "Input: 20     20")) << session.Screen();
  session.Settle();
  EXPECT_EQ(session.Text(24, 1, 10), std::string(10, ' ')) << "row 21 waits for the pause key";
  directory.Write("LATER.mtx", TwentyOneInputs());  // arrives while the report waits
  session.Type("x");
  ASSERT_TRUE(session.WaitForText(23, 1, "Input: 21     21")) << session.Screen();
  session.Type("x");

  // The list again, read afresh: the new file is there, the bar back on the first name.
  ASSERT_TRUE(FileSelectionShown(session)) << session.Screen();
  ASSERT_TRUE(session.WaitForTextAnywhere("LATER.mtx")) << session.Screen();
  EXPECT_EQ(session.Text(10, 8, 12), "ROWS.mtx    ");
  EXPECT_EQ(session.Cell(10, 8).background, 4) << "the bar is light grey on blue";

  // The disk file.
  session.Type(keys::kEnter);
  ChooseDestination(session, 3);
  ASSERT_TRUE(session.WaitForText(5, 1, "   Saving File: ROWS.RLX")) << session.Screen();
  session.Type(keys::kEnter);
  ASSERT_TRUE(FileSelectionShown(session)) << session.Screen();

  // The printer: no wait, straight back to the list.
  session.Type(keys::kEnter);
  ChooseDestination(session, 2);
  ASSERT_TRUE(FileSelectionShown(session)) << session.Screen();
  session.Type(keys::kEsc);
  EXPECT_EQ(session.WaitForExit(), 0);

  const auto report = directory.Read("ROWS.RLX");
  ASSERT_TRUE(report.has_value());
  EXPECT_NE(report->find("Input: 21     21     \r\n"), std::string::npos) << *report;
  const auto printed = directory.Read("printed");
  ASSERT_TRUE(printed.has_value());
  ASSERT_GT(printed->size(), 3u);
  EXPECT_EQ(printed->substr(printed->size() - 3), "\f\r\n");
  const size_t afterStamp = report->find(" \r\n");
  EXPECT_EQ(printed->substr(afterStamp, printed->size() - 3 - afterStamp), report->substr(afterStamp))
      << "the same report after the stamp line";
}

TEST(Journey, FileSelectionCellsAndColours) {
  TempDirectory directory;
  directory.Write("NET1.mtx", kSampleNetwork);
  directory.Write("NET2.mtx", kSampleNetwork);
  PtySession session(directory.path());
  ReachFileSelection(session);
  session.Settle();

  // Directory order, not sorted: either name may come first.
  struct Expected { int row, column; const char* text; int foreground, background; };
  constexpr int kBlack = 0, kBlue = 4, kBrown = 3, kLightGrey = 7;
  for (const Expected& cell : {Expected{8, 18, "N", kLightGrey, kBlack},
                               Expected{18, 14, "<", kLightGrey, kBlack},
                               Expected{9, 6, "\u250C", kBrown, kLightGrey},
                               Expected{17, 77, "\u2518", kBrown, kLightGrey},
                               Expected{12, 6, "\u2502", kBrown, kLightGrey},
                               Expected{10, 8, "N", kLightGrey, kBlue},
                               Expected{11, 8, "N", kBlack, kLightGrey},
                               // A blank: only its background shows; it goes out in the colours
                               // of the names beside it, so that no colour change comes between.
                               Expected{16, 76, " ", kBlack, kLightGrey}}) {
    ScreenCell shown = session.Cell(cell.row, cell.column);
    EXPECT_EQ(shown.text, cell.text) << cell.row << "," << cell.column;
    EXPECT_EQ(shown.foreground, cell.foreground) << cell.row << "," << cell.column;
    EXPECT_EQ(shown.background, cell.background) << cell.row << "," << cell.column;
  }
  // The count, the echo and the help line stand in video memory in black on black (the cycle
  // tests read them there); the terminal shows their whole lines blank.
  for (const int row : {7, 19, 24}) EXPECT_EQ(session.Text(row, 1, 80), std::string(80, ' ')) << row;
  EXPECT_FALSE(session.CursorVisible());
}

}  // namespace
}  // namespace rlx::e2e
