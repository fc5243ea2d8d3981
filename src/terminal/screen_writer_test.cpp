#include "terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "terminal/terminfo_probe.h"

namespace rlx::terminal {
namespace {

constexpr int kRows = 3;
constexpr int kColumns = 10;

CellStyle Colours(int foreground, int background) {
  CellStyle style;
  style.foreground = foreground;
  style.background = background;
  return style;
}

const CellStyle kNormal = Colours(7, 0);
const CellStyle kBar = Colours(0, 7);

std::vector<ShownCell> Picture(const std::string& text, const CellStyle& style) {
  std::vector<ShownCell> cells(kRows * kColumns, ShownCell{' ', kNormal});
  for (size_t i = 0; i < text.size(); ++i) cells[i] = ShownCell{static_cast<uint8_t>(text[i]), style};
  return cells;
}

class ScreenWriterTest : public ::testing::Test {
 protected:
  void TearDown() override { UnloadTerminalDescription(); }
  void Load(const char* term) {
    UnloadTerminalDescription();
    EXPECT_EQ(LoadTerminalDescription(term, nullptr, -1), "") << term;
  }
  std::string Draw(ScreenWriter& writer, const std::vector<ShownCell>& cells, bool cursor = false) {
    std::string out;
    writer.Draw(cells, kRows, kColumns, 1, 2, cursor, out);
    return out;
  }
  TerminalGlyphs glyphs_ = TerminalGlyphs::Utf8();
};

TEST_F(ScreenWriterTest, SendsOnlyWhatChangedAndLeavesTheAttributesAsTheyAre) {
  Load("xterm-256color");
  ScreenWriter writer(ColourSupport::Palette256, glyphs_);
  writer.SetSize(kRows, kColumns);
  const std::string first = Draw(writer, Picture("ab", kNormal));
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(first.find("ab"), std::string::npos);
  EXPECT_EQ(Draw(writer, Picture("ab", kNormal)), "");
  // One cell changed: the shortest move (one back) and the cell, in the colours already set.
  EXPECT_EQ(Draw(writer, Picture("ac", kNormal)), "\bc");
  // New colours: both in one sequence, never a reset.
  EXPECT_EQ(Draw(writer, Picture("ac", kBar)), "\r\x1b[38;5;16;48;5;248mac");
  EXPECT_EQ(Draw(writer, Picture("ac", kBar)), "");
}

TEST_F(ScreenWriterTest, AFewUnchangedCellsAreWrittenAgainWhereThatIsShorterThanAMove) {
  Load("xterm-256color");
  ScreenWriter writer(ColourSupport::Palette256, glyphs_);
  writer.SetSize(kRows, kColumns);
  Draw(writer, Picture("ab cd", kNormal));
  EXPECT_EQ(Draw(writer, Picture("xb cy", kNormal)), "\rxb cy");
  // Cells in other colours than those set are moved over.
  std::vector<ShownCell> cells = Picture("xb cz", kNormal);
  cells[2] = ShownCell{' ', kBar};
  Draw(writer, Picture("xb cy", kNormal));
  Draw(writer, cells);
  cells[0].glyph = 'w';
  cells[4].glyph = 'v';
  EXPECT_EQ(Draw(writer, cells), "\rw\x1b[5Gv");
}

TEST_F(ScreenWriterTest, ABlankThatStaysBlankIsNotSentAgain) {
  Load("xterm-256color");
  ScreenWriter writer(ColourSupport::Palette256, glyphs_);
  writer.SetSize(kRows, kColumns);
  Draw(writer, Picture("", kNormal));
  // Blanks whose unseen foreground differs look the same.
  std::vector<ShownCell> cells = Picture("", kNormal);
  cells[5].style.foreground = 4;
  EXPECT_EQ(Draw(writer, cells), "");
  cells[5].style.background = 4;
  EXPECT_NE(Draw(writer, cells), "");
}

TEST_F(ScreenWriterTest, AfterForgettingEverythingIsSentAgain) {
  Load("xterm-256color");
  ScreenWriter writer(ColourSupport::Palette256, glyphs_);
  writer.SetSize(kRows, kColumns);
  Draw(writer, Picture("ab", kBar), true);
  writer.Forget();
  const std::string again = Draw(writer, Picture("ab", kBar), true);
  EXPECT_EQ(again.find("\x1b(B\x1b[m"), 0u) << again;  // the attributes are unknown: reset first
  EXPECT_NE(again.find("ab"), std::string::npos);
  EXPECT_NE(again.find("\x1b[?25h"), std::string::npos);  // the cursor shown again
  EXPECT_EQ(Draw(writer, Picture("ab", kBar), true), "");
}

TEST_F(ScreenWriterTest, AttributesSwitchedOffResetAndTheRestIsSetAgain) {
  Load("vt100");
  ScreenWriter writer(ColourSupport::None, glyphs_);
  writer.SetSize(kRows, kColumns);
  CellStyle bold;
  bold.bold = true;
  CellStyle underline;
  underline.underline = true;
  Draw(writer, Picture("ab", bold));
  const std::string changed = Draw(writer, Picture("ab", underline));
  const std::string expected = std::string("\r\x1b[m\x0f") + "\x1b[4m" + "ab";
  EXPECT_EQ(changed, expected);
}

TEST_F(ScreenWriterTest, TheBottomRightCellIsLeftAloneWhereWritingItWouldScroll) {
  std::vector<ShownCell> cells = Picture("", kNormal);
  cells.back() = ShownCell{'z', kNormal};
  for (const auto& [term, written] : {std::pair{"vt100", true}, std::pair{"ansi", false}}) {
    Load(term);  // both have automatic margins; only vt100 keeps the cursor at the last column
    ScreenWriter writer(ColourSupport::None, glyphs_);
    writer.SetSize(kRows, kColumns);
    EXPECT_EQ(Draw(writer, cells).find('z') != std::string::npos, written) << term;
  }
}

// Direct colour in the colon form is one colour per sequence: joined, a terminal reads the pair
// as one colour or none.
TEST_F(ScreenWriterTest, DirectColoursGoOutEachInItsOwnSequence) {
  Load("xterm-direct");
  ScreenWriter writer(ColourSupport::Direct, glyphs_);
  writer.SetSize(kRows, kColumns);
  Draw(writer, Picture("ab", kNormal));
  EXPECT_EQ(Draw(writer, Picture("ab", kBar)), "\r\x1b[38:2::1:1:1m\x1b[48:2::170:170:170mab");
}

// Without back-colour erase a cleared cell shows the terminal's own background (a light one on a
// light theme): every cell of the picture and beyond it is written as a blank in the PC's black.
TEST_F(ScreenWriterTest, WithoutBackColourEraseTheClearedScreenIsWrittenInBlanks) {
  for (const auto& [term, blanks] : {std::pair{"screen", kRows * kColumns + kRows * 4 + 2 * (kColumns + 4)},
                                     std::pair{"xterm-256color", 0}}) {
    Load(term);
    ScreenWriter writer(ColourSupport::Sixteen, glyphs_);
    writer.SetSize(kRows + 2, kColumns + 4);
    const std::string out = Draw(writer, Picture("", kNormal));
    EXPECT_EQ(std::count(out.begin(), out.end(), ' '), blanks) << term;
  }
}

// A bar move changes two rows: the one already in the colours set goes first, so that only one
// colour change is sent.
TEST_F(ScreenWriterTest, TheRowInTheColoursSetIsWrittenFirst) {
  Load("xterm-256color");
  ScreenWriter writer(ColourSupport::Palette256, glyphs_);
  writer.SetSize(kRows, kColumns);
  std::vector<ShownCell> cells = Picture("", kNormal);
  cells[0] = ShownCell{'a', kBar};
  cells[kColumns] = ShownCell{'b', kNormal};
  Draw(writer, cells);  // the cleared screen's colours are the normal ones: "b" first, then "a"
  cells[0] = ShownCell{'a', kNormal};
  cells[kColumns] = ShownCell{'b', kBar};
  EXPECT_EQ(Draw(writer, cells), "\x1b[2d\rb\x1b[A\r\x1b[38;5;248;48;5;16ma");
}

}  // namespace
}  // namespace rlx::terminal
