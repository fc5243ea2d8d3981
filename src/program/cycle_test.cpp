#include <gtest/gtest.h>

#include "program_test_support/program_run.h"
#include "pc/machine.h"

namespace rlx::program {
namespace {

using fakes::keys::kDown;
using fakes::keys::kEnter;
using fakes::keys::kEsc;
using fakes::keys::kF1;
using End = ProgramRun::End;

// The worked example: relevance(1, 1) = 1 x 4 + 0.5 x 2 = 5, relevance(1, 2) = 2 x 4 + 3 x 2 = 14.
const std::string kTiny = WeightFile(3, 2, 2, 1, {{1, -2}, {0.5, 3}}, {{-4, 2}});

TEST(CycleTest, TitleScreenWaitsForAKey) {
  ProgramRun run;
  EXPECT_EQ(run.Run(), End::OutOfKeys);
  EXPECT_EQ(run.test.Text(14, 21, 10), "NETHERLOOM");
  EXPECT_EQ(run.test.Char(1, 2), 201);
  EXPECT_EQ(run.test.Attr(1, 2), 0x07);
  EXPECT_EQ(run.test.Row(24), std::string(80, ' '));
}

TEST(CycleTest, TheKeyLeavingTheTitleIsNotPassedOn) {
  ProgramRun run;
  run.test.files.AddFile("TINY.mtx", kTiny);
  run.test.keys.PushKeys({kF1, kEsc});  // F1 reaching the list would select the file
  EXPECT_EQ(run.Run(), End::Program);
  EXPECT_FALSE(run.test.files.Exists("TINY.RLX"));
  EXPECT_EQ(run.test.Text(8, 18, 45), "NETHERLOOM VARIABLE EVALUATOR: File selection");
}

TEST(CycleTest, NoWeightFileEndsAtOnceOnAClearScreen) {
  ProgramRun run;
  run.test.keys.Push(kEnter);
  EXPECT_EQ(run.Run(), End::Program);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(run.test.Row(row), std::string(80, ' ')) << row;
  EXPECT_FALSE(run.test.machine.console().cursorVisible());
}

TEST(CycleTest, WholeCycleIntoTheReportFile) {
  ProgramRun run;
  run.test.files.AddFile("TINY.mtx", kTiny);
  run.test.files.AddFile("TINY.RLX", "an older, longer report that must be replaced entirely\r\n");
  run.test.keys.PushKeys({kEnter, kEnter, kDown, kDown, kEnter, kEnter, kEsc});
  EXPECT_EQ(run.Run(), End::Program);
  EXPECT_EQ(run.test.files.Contents("TINY.RLX"),
            "   NETHERLOOM VARIABLE EVALUATOR\r\n"
            "   TINY: 03-14-1992 @ 09:05:00\r\n"
            " \r\n"
            "          OUT#1\r\n"
            "Input: 1      5     \r\n"
            "Input: 2     14     \r\n");
}

TEST(CycleTest, SaveNoticeWhileTheReportFileIsWritten) {
  ProgramRun run;
  run.test.files.AddFile("TINY.mtx", kTiny);
  run.test.keys.PushKeys({kEnter, kEnter, kDown, kDown, kEnter});  // no key for the final wait
  EXPECT_EQ(run.Run(), End::OutOfKeys);
  EXPECT_EQ(run.test.Text(1, 1, 32), "   NETHERLOOM VARIABLE EVALUATOR");
  EXPECT_EQ(run.test.Row(2), std::string(80, ' '));
  EXPECT_EQ(run.test.Text(3, 1, 30), "   TINY: 03-14-1992 @ 09:05:00");
  EXPECT_EQ(run.test.Text(5, 1, 24), "   Saving File: TINY.RLX");
}

TEST(CycleTest, NamesFromTheDefinitionFile) {
  ProgramRun run;
  run.test.files.AddFile("tiny.mtx", kTiny);
  run.test.files.AddFile("Tiny.Def", "comment line\r\nabc     longname\r\nyield\r\nminimum error\r\n");
  run.test.keys.PushKeys({kEnter, kEnter, kDown, kDown, kEnter, kEnter, kEsc});
  EXPECT_EQ(run.Run(), End::Program);
  auto report = run.test.files.Contents("tiny.RLX");
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(*report,
            "   NETHERLOOM VARIABLE EVALUATOR\r\n"
            "   tiny: 03-14-1992 @ 09:05:00\r\n"
            " \r\n"
            "          yield" + std::string(63, ' ') + "\r\n"
            "abc          5     \r\n"
            "longname    14     \r\n");
}

TEST(CycleTest, PrinterGetsTheReportAndAPageEject) {
  ProgramRun run;
  run.test.files.AddFile("TINY.mtx", kTiny);
  run.test.keys.PushKeys({kEnter, kEnter, kDown, kEnter, kEsc});
  EXPECT_EQ(run.Run(), End::Program);
  EXPECT_EQ(run.test.printer.AllBytes(),
            "   NETHERLOOM VARIABLE EVALUATOR\r\n"
            "   TINY: 03-14-1992 @ 09:05:00\r\n"
            " \r\n"
            "          OUT#1\r\n"
            "Input: 1      5     \r\n"
            "Input: 2     14     \r\n"
            "\x0C\r\n");
}

TEST(CycleTest, ReportOnTheScreen) {
  ProgramRun run;
  run.test.files.AddFile("TINY.mtx", kTiny);
  run.test.keys.PushKeys({kEnter, kEnter, kEnter});  // the final wait gets no key
  EXPECT_EQ(run.Run(), End::OutOfKeys);
  EXPECT_EQ(run.test.Text(1, 1, 32), "   NETHERLOOM VARIABLE EVALUATOR");
  EXPECT_EQ(run.test.Text(4, 1, 15), "          OUT#1");
  EXPECT_EQ(run.test.Text(5, 1, 20), "Input: 1      5     ");
  EXPECT_EQ(run.test.Text(6, 1, 20), "Input: 2     14     ");
}

struct PauseCase {
  int rows;
  int keyWaits;  // pauses plus the final wait
};

class ScreenPauseTest : public ::testing::TestWithParam<PauseCase> {};

// Exactly the expected waits: one key fewer leaves the run waiting, one more lands on the list.
TEST_P(ScreenPauseTest, PausesAfterEveryTwentyRows) {
  ProgramRun run;
  run.test.files.AddFile("ROWS.mtx", CountingNetwork(GetParam().rows));
  run.test.keys.PushKeys({kEnter, kEnter, kEnter});
  for (int wait = 0; wait < GetParam().keyWaits; ++wait) run.test.keys.PushChar('x');
  run.test.keys.Push(kEsc);
  EXPECT_EQ(run.Run(), End::Program);
  EXPECT_EQ(run.test.keys.pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScreenPauseTest,
                         ::testing::Values(PauseCase{0, 1}, PauseCase{19, 1}, PauseCase{20, 2}, PauseCase{21, 2},
                                           PauseCase{40, 3}, PauseCase{60, 4}));

TEST(CycleTest, TwentyRowsScrollTheTitleOutOfSightBeforeThePause) {
  ProgramRun run;
  run.test.files.AddFile("ROWS.mtx", CountingNetwork(20));
  run.test.keys.PushKeys({kEnter, kEnter, kEnter});
  EXPECT_EQ(run.Run(), End::OutOfKeys);
  EXPECT_EQ(run.test.Text(1, 1, 29), "   ROWS: 03-14-1992 @ 09:05:0");
  EXPECT_EQ(run.test.Text(23, 1, 10), "Input: 20 ");
  EXPECT_EQ(run.test.Row(24), std::string(80, ' '));
}

TEST(CycleTest, SixtyRowsToThePrinterWithoutAPause) {
  ProgramRun run;
  run.test.files.AddFile("ROWS.mtx", CountingNetwork(60));
  run.test.keys.PushKeys({kEnter, kEnter, kDown, kEnter, kEsc});
  EXPECT_EQ(run.Run(), End::Program);
  std::string bytes = run.test.printer.AllBytes();
  EXPECT_NE(bytes.find("Input: 60     60     \r\n\x0C\r\n"), std::string::npos);
}

struct LimitCase {
  int layers;
  int outputs;
  const char* message;
};

class LimitWarningTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitWarningTest, WarnsOverTheListAndEnds) {
  const LimitCase& limit = GetParam();
  ProgramRun run;
  std::vector<std::vector<double>> outputBlock(static_cast<size_t>(std::max(limit.outputs, 0)), {1.0});
  run.test.files.AddFile("BIG.mtx", WeightFile(limit.layers, 1, 1, limit.outputs, {{1.0}}, outputBlock));
  run.test.keys.PushKeys({kEnter, kEnter});
  EXPECT_EQ(run.Run(), End::Program);
  std::string message = limit.message;
  EXPECT_EQ(run.test.Text(21, 23, static_cast<int>(message.size())), message);
  for (int column = 23; column < 23 + static_cast<int>(message.size()); ++column) {
    EXPECT_EQ(run.test.Attr(21, column), 0x70);
  }
  EXPECT_EQ(run.test.Text(8, 18, 10), "NETHERLOOM");  // the list is still there
  const auto& events = run.test.speaker.events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0].hertz, 1500);
  EXPECT_EQ(events[events.size() - 2].hertz, 500);
  EXPECT_FALSE(run.test.speaker.sounding());
  EXPECT_FALSE(run.test.files.Exists("BIG.RLX"));
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitWarningTest,
                         ::testing::Values(LimitCase{4, 1, "CAN'T HANDLE MORE THAN ONE HIDDEN LAYER"},
                                           LimitCase{4, 12, "CAN'T HANDLE MORE THAN ONE HIDDEN LAYER"},
                                           LimitCase{3, 10, "CAN'T HANDLE MORE THAN 9 OUTPUTS"}));

TEST(CycleTest, WithinTheLimitsIsEvaluated) {
  for (int layers : {3, 0, -5}) {
    ProgramRun run;
    std::vector<std::vector<double>> outputBlock(9, {1.0});
    run.test.files.AddFile("NINE.mtx", WeightFile(layers, 1, 1, 9, {{1.0}}, outputBlock));
    run.test.keys.PushKeys({kEnter, kEnter, kDown, kDown, kEnter, kEnter, kEsc});
    EXPECT_EQ(run.Run(), End::Program) << layers;
    EXPECT_TRUE(run.test.files.Exists("NINE.RLX")) << layers;
  }
}

// The failure report from the line below the cursor: message and location, a blank line, the prompt.
TEST(CycleTest, FailureReportLayout) {
  ProgramRun run;
  run.test.files.AddFile("EMPTY.mtx", "no weights line here      at all\r\n");
  run.test.keys.PushKeys({kEnter, kEnter});
  run.test.keys.PushAfterWait(kEnter);
  EXPECT_EQ(run.Run(), End::Program);
  int row = run.test.machine.console().row();
  EXPECT_EQ(run.test.Text(row - 1, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(run.test.Row(row - 2), std::string(80, ' '));
  std::string line = run.test.Text(row - 3, 1, 63);
  EXPECT_EQ(line.substr(0, 53), "Input past end of file in module RLX      at address ");
  EXPECT_EQ(line.substr(53, 4), "1200");
  EXPECT_EQ(line[57], ':');
  EXPECT_EQ(line.substr(58, 4).find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(line[62], ' ');
  EXPECT_EQ(run.test.keys.pending(), 0u);
}

TEST(CycleTest, RedirectedFailureReportHasNoPrompt) {
  ProgramRun run(pc::AdapterKind::VgaColour, /*redirected=*/true);
  run.test.files.AddFile("EMPTY.mtx", "no weights line here      at all\r\n");
  run.test.keys.PushKeys({kEnter, kEnter});
  EXPECT_EQ(run.Run(), End::Program);
  int row = run.test.machine.console().row();
  EXPECT_EQ(run.test.Text(row - 1, 1, 22), "Input past end of file");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(run.test.Row(r).find("Hit any key"), std::string::npos);
}

struct FailureCase {
  const char* name;
  std::string file;
  const char* message;
};

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, EndsWithTheFailureMessage) {
  ProgramRun run;
  run.test.files.AddFile("NET.mtx", GetParam().file);
  run.test.keys.PushKeys({kEnter, kEnter});
  run.test.keys.PushAfterWait(kEnter);
  EXPECT_EQ(run.Run(), End::Program);
  int row = run.test.machine.console().row();
  std::string message = GetParam().message;
  EXPECT_EQ(run.test.Text(row - 3, 1, static_cast<int>(message.size()) + 4), message + " in ");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureTest,
    ::testing::Values(FailureCase{"NegativeSize", WeightFile(3, -1, 1, 1, {}, {}), "Subscript out of range"},
                      FailureCase{"TooWide", WeightFile(3, 1024, 7, 1, {}, {}), "Subscript out of range"},
                      FailureCase{"FewBlanks", "weights 0 3 2 4 1\r\n", "Illegal function call"},
                      FailureCase{"SizeOverflow", "weights 0 3 40000 4 1 \r\n", "Overflow"},
                      FailureCase{"LineFeedsOnly", "pre amble line with    blanks\nweights 0 3 1 1 1 \n", "Input past end of file"},
                      FailureCase{"EndsInsideABlock", WeightFile(3, 2, 2, 1, {{1, 2}}, {}).substr(0, 80),
                                  "Input past end of file"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CycleTest, ChosenFileGoneBeforeTheOpen) {
  ProgramRun run;
  run.test.files.AddFile("GONE.mtx", kTiny);
  run.test.files.FailNext(fakes::MemoryFileSystem::Operation::OpenRead, host::FileError::NotFound);
  run.test.keys.PushKeys({kEnter, kEnter});
  run.test.keys.PushAfterWait(kEnter);
  EXPECT_EQ(run.Run(), End::Program);
  int row = run.test.machine.console().row();
  EXPECT_EQ(run.test.Text(row - 3, 1, 18), "File not found in ");
}

TEST(CycleTest, ListedAfreshAfterEachReport) {
  ProgramRun run;
  run.test.files.AddFile("TINY.mtx", kTiny);
  run.test.keys.PushKeys({kEnter, kEnter, kDown, kDown, kEnter});
  run.test.keys.PushAction([&] { run.test.files.AddFile("LATER.mtx", kTiny); });
  run.test.keys.PushChar('x');  // ends the report; the list is read again
  EXPECT_EQ(run.Run(), End::OutOfKeys);
  EXPECT_EQ(run.test.Text(7, 7, 15), "2 file(s) found");
  EXPECT_EQ(run.test.Text(10, 8, 12), "TINY.mtx    ");
  EXPECT_EQ(run.test.Attr(10, 8), 23);
  EXPECT_EQ(run.test.Text(11, 8, 12), "LATER.mtx   ");
  EXPECT_EQ(run.test.Attr(11, 8), 112);
}

TEST(CycleTest, FileSelectionScreenCellsAndColours) {
  ProgramRun run;
  run.test.files.AddFile("TINY.mtx", kTiny);
  run.test.keys.Push(kEnter);
  EXPECT_EQ(run.Run(), End::OutOfKeys);
  EXPECT_EQ(run.test.Text(8, 18, 45), "NETHERLOOM VARIABLE EVALUATOR: File selection");
  EXPECT_EQ(run.test.Attr(8, 18), 0x07);
  EXPECT_EQ(run.test.Text(18, 14, 54), "< Arrow keys move cursor.  Enter Selects   Esc Exits >");
  EXPECT_EQ(run.test.Attr(18, 14), 0x07);
  // The count, the echo of the name under the bar and the help line stand in video memory in
  // black on black, every cell of them.
  struct Hidden { int row, column; std::string text; };
  for (const Hidden& line : {Hidden{7, 7, "1 file(s) found"}, Hidden{19, 7, "Filename : TINY.mtx    "},
                             Hidden{24, 5, "Use cursor keys to select file then press <ENTER>"}}) {
    EXPECT_EQ(run.test.Text(line.row, line.column, static_cast<int>(line.text.size())), line.text);
    for (int k = 0; k < static_cast<int>(line.text.size()); ++k) {
      EXPECT_EQ(run.test.Attr(line.row, line.column + k), 0x00) << line.row << "," << line.column + k;
    }
  }
  EXPECT_EQ(run.test.Text(10, 8, 12), "TINY.mtx    ");
  EXPECT_EQ(run.test.Attr(10, 8), 23);
  EXPECT_EQ(run.test.Attr(10, 22), 112);
  EXPECT_EQ(run.test.Char(9, 6), 0xDA);
  EXPECT_EQ(run.test.Attr(9, 6), 118);
  EXPECT_FALSE(run.test.machine.console().cursorVisible());
}

TEST(CycleTest, OutputControlScreenCells) {
  ProgramRun run;
  run.test.files.AddFile("TINY.mtx", kTiny);
  run.test.keys.PushKeys({kEnter, kEnter});
  EXPECT_EQ(run.Run(), End::OutOfKeys);
  EXPECT_EQ(run.test.Text(5, 25, 27), "O U T P U T   C O N T R O L");
  EXPECT_EQ(run.test.Text(14, 19, 42), "< Arrow keys move cursor.  Enter Selects >");
  EXPECT_EQ(run.test.Char(7, 30), 0xDA);
  EXPECT_EQ(run.test.Char(7, 45), 0xBF);
  EXPECT_EQ(run.test.Char(13, 30), 0xC0);
  EXPECT_EQ(run.test.Char(13, 45), 0xD9);
  EXPECT_EQ(run.test.Attr(7, 30), 0x07);  // the frame keeps the colours on screen
  EXPECT_EQ(run.test.Text(9, 33, 11), "Screen     ");
  EXPECT_EQ(run.test.Attr(9, 33), 112);
  EXPECT_EQ(run.test.Text(10, 33, 11), "Printer    ");
  EXPECT_EQ(run.test.Attr(10, 33), 23);
  EXPECT_EQ(run.test.Text(11, 33, 11), "Disk File  ");
  EXPECT_EQ(run.test.Char(9, 31), ' ');
}

struct DestinationCase {
  std::vector<host::KeyEvent> keys;
  int choice;
};

class DestinationTest : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(DestinationTest, EveryEndingKeyChoosesTheHighlightedItem) {
  ProgramRun run;
  run.test.files.AddFile("TINY.mtx", kTiny);
  run.test.keys.PushKeys({kEnter, kEnter});
  for (host::KeyEvent key : GetParam().keys) run.test.keys.Push(key);
  run.Run();
  EXPECT_EQ(run.program.outputChoice, GetParam().choice);
}

INSTANTIATE_TEST_SUITE_P(Keys, DestinationTest,
                         ::testing::Values(DestinationCase{{kEnter}, 1}, DestinationCase{{kEsc}, 1},
                                           DestinationCase{{kDown, kDown, kEnter}, 3},
                                           DestinationCase{{kDown, kDown, kDown, kEnter}, 3},
                                           DestinationCase{{fakes::keys::kRight, kEnter}, 3},
                                           DestinationCase{{kDown, fakes::keys::kLeft, kEnter}, 1},
                                           DestinationCase{{kDown, kF1}, 2}));

TEST(CycleTest, NoPrinterPortEndsWithDeviceUnavailable) {
  ProgramRun run;
  run.test.printer.SetPresent(false);
  ProgramRun withoutPrinter;  // the port is read when the machine starts
  (void)withoutPrinter;
  run.test.files.AddFile("TINY.mtx", kTiny);
  run.test.machine.memory().Write16(0x40, 0x08, 0);
  run.test.keys.PushKeys({kEnter, kEnter, kDown, kEnter});
  run.test.keys.PushAfterWait(kEnter);
  EXPECT_EQ(run.Run(), End::Program);
  int row = run.test.machine.console().row();
  EXPECT_EQ(run.test.Text(row - 3, 1, 22), "Device unavailable in ");
}

}  // namespace
}  // namespace rlx::program
