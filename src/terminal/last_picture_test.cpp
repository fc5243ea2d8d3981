/*
 * Renders small test screens with LastPictureText and checks the text that would be left on the
 * terminal. A Picture holds the cells, Put writes into them, and Text hands them to the view and
 * renders it. Some tests compare the output byte for byte, to fix the colour codes and erasures;
 * others strip the codes first and compare only the rows a user would read. The cursor row is set
 * in many tests because it helps to decide how many rows are written.
 */
#include "terminal/last_picture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace rlx::terminal {
namespace {

struct Picture {
  // Two bytes for each cell, the character and then its attribute. The view's own size is left at
  // its defaults, which have to agree with the 80 by 25 used here.
  std::vector<uint8_t> cells = std::vector<uint8_t>(80 * 25 * 2);
  host::ScreenView view;
  Picture() {
    // Fills the screen with spaces in light grey on black, the plain blanks that do not make a row
    // count as used.
    for (size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
    view.cursorRow = 0;
    view.cursorColumn = 0;
  }
  // Neither checks bounds nor wraps: text that passes column 79 runs on into the next row.
  void Put(int row, int column, const std::string& text, uint8_t attribute = 0x07) {
    for (size_t i = 0; i < text.size(); ++i) {
      // Row 20, column 22 is cell 20 * 80 + 22 = 1622, so its character is at byte 3244 and its
      // attribute at 3245.
      const size_t index = (static_cast<size_t>(row) * 80 + column + i) * 2;
      cells[index] = static_cast<uint8_t>(text[i]);
      cells[index + 1] = attribute;
    }
  }
  std::string Text(int width = 80, ColourSupport support = ColourSupport::Sixteen, bool inPlace = false) {
    // Done at each call, so that the view shows every Put made before it.
    view.cells = cells;
    return LastPictureText(view, width, support, inPlace, TerminalGlyphs::Utf8());
  }
};

// The rows as a user reads them: colour codes removed, one string per CR LF.
std::vector<std::string> Rows(const std::string& text) {
  // Removes sequences that end in any letter, so the cursor home and the erasures of in-place
  // output go as well as the colours.
  const std::string plain = std::regex_replace(text, std::regex("\x1b\\[[0-9;]*[A-Za-z]"), "");
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t end; (end = plain.find("\r\n", start)) != std::string::npos; start = end + 2) {
    rows.push_back(plain.substr(start, end - start));
  }
  // Each row must be closed by CR LF. Empty text passes with no rows, as start and size are then
  // both 0.
  EXPECT_EQ(start, plain.size()) << "text after the last line end";
  return rows;
}

// The one row a picture of one row writes, as a user reads it.
std::string OnlyRow(const std::string& text) {
  const auto rows = Rows(text);
  EXPECT_EQ(rows.size(), 1u);
  // The expectation above does not stop the function, so a wrong count must not lead to reading a
  // row that is not there.
  return rows.size() == 1 ? rows[0] : std::string();
}

TEST(LastPicture, EmptyScreenWritesNothing) {
  Picture picture;
  EXPECT_EQ(picture.Text(), "");
}

TEST(LastPicture, RowEndsWithResetAndLineEnd) {
  Picture picture;
  picture.Put(0, 0, "HELLO");
  // The cursor waits on the empty row below the text, so just one row is written; the tests below
  // use the same arrangement.
  picture.view.cursorRow = 1;
  EXPECT_EQ(picture.Text(), "\x1b[0;37;40mHELLO" + std::string(75, ' ') + "\x1b[0m\r\n");
}

TEST(LastPicture, ColourChangesAreWrittenOncePerRun) {
  Picture picture;
  picture.Put(0, 0, "AB", 0x70);
  picture.Put(0, 2, "C", 0x1F);
  picture.view.cursorRow = 1;
  // Attribute 0x70 is black on light grey and 0x1F bright white on blue. A and B share one code,
  // and the 77 blanks after C share another.
  EXPECT_EQ(picture.Text(), "\x1b[0;30;47mAB\x1b[0;97;44mC\x1b[0;37;40m" + std::string(77, ' ') + "\x1b[0m\r\n");
}

// Where the shell continues: the row after the last one written.
struct RowsCase {
  const char* name;
  int contentRow;  // -1 for none
  int cursorRow;
  int cursorColumn;
  // Also the row, counted from zero, on which the shell goes on.
  size_t rowsWritten;
};
void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class ShellRowTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(ShellRowTest, ContinuesBelowPictureAndCursor) {
  const RowsCase& c = GetParam();
  Picture picture;
  // The message has 32 characters and fills columns 22 to 53, so a cursor at column 54 stands
  // right after it.
  if (c.contentRow >= 0) picture.Put(c.contentRow, 22, "CAN'T HANDLE MORE THAN 9 OUTPUTS", 0x70);
  picture.view.cursorRow = c.cursorRow;
  picture.view.cursorColumn = c.cursorColumn;
  EXPECT_EQ(Rows(picture.Text()).size(), c.rowsWritten);
}

// The count is the larger of the row after the last content and the prompt's row. Content on 17
// with the cursor on the empty row 24 gives max(18, 24) = 24. Without content nothing is written,
// wherever the cursor is.
const RowsCase kRowsCases[] = {
    {"OnTheEmptyCursorRowBelowTheMessage", 20, 21, 0, 21},
    {"AfterTheCursorRowWhenItHoldsText", 20, 20, 54, 21},
    {"BelowTextThatLiesUnderTheCursor", 20, 3, 0, 21},
    {"OnTheEmptyBottomRow", 17, 24, 0, 24},
    {"WhereItWasAfterAnEmptyScreen", -1, 5, 0, 0},
    {"AfterTheLastRowWhenItHoldsTheCursorAndText", 24, 24, 10, 25},
};

INSTANTIATE_TEST_SUITE_P(Rows, ShellRowTest, ::testing::ValuesIn(kRowsCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A light terminal theme must not show through: every cell of a row carries the PC's colours,
// blanks on black included, and the reset comes only after the last column.
TEST(LastPicture, RowsAreWrittenWholeInThePcColours) {
  Picture picture;
  picture.Put(0, 0, "AB");
  // No glyph shows here, but the blue background alone makes the row count, so two rows are
  // expected.
  picture.Put(1, 0, "          ", 0x10);  // blanks on blue
  picture.view.cursorRow = 2;
  const std::string text = picture.Text();
  const auto rows = Rows(text);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "AB" + std::string(78, ' '));
  EXPECT_EQ(rows[1], std::string(80, ' '));
  EXPECT_NE(text.find("\x1b[0;30;44m" + std::string(10, ' ') + "\x1b[0;37;40m" + std::string(70, ' ') + "\x1b[0m\r\n"),
            std::string::npos);
}

TEST(LastPicture, InvisibleTextCountsAsBlank) {
  Picture picture;
  picture.Put(0, 0, "SHOWN");
  // Black on black cannot be seen in colour, so row 23 does not extend the picture and only the
  // first row is written.
  picture.Put(23, 4, "Use cursor keys to select file then press <ENTER>", 0x00);
  picture.view.cursorRow = 1;
  EXPECT_EQ(OnlyRow(picture.Text()), "SHOWN" + std::string(75, ' '));
}

TEST(LastPicture, MonochromeInvisibleCellsAreWrittenAsBlanks) {
  Picture picture;
  picture.view.monochrome = true;
  picture.Put(0, 0, "XY", 0x00);
  picture.Put(0, 2, "Z", 0x70);
  picture.view.cursorRow = 1;
  // Cells marked invisible are written as spaces, so X and Y do not reach the terminal's text at
  // all, where they could be selected and copied.
  EXPECT_EQ(OnlyRow(picture.Text()), "  Z" + std::string(77, ' '));
}

TEST(LastPicture, RowsAreCutToTheTerminalWidth) {
  Picture picture;
  picture.Put(0, 35, "0123456789");
  picture.view.cursorRow = 1;
  // Columns 35 to 39 still fit in a width of 40, which leaves the first five digits.
  EXPECT_EQ(OnlyRow(picture.Text(40)), std::string(35, ' ') + "01234");
}

TEST(LastPicture, GlyphsComeFromTheCodePage) {
  Picture picture;
  // The null byte is added by length because it would end a literal; it is drawn as a blank.
  picture.Put(0, 0, std::string("\xC9\xCD\xBB") + std::string(1, '\0') + "x");
  picture.view.cursorRow = 1;
  EXPECT_EQ(OnlyRow(picture.Text()), "\u2554\u2550\u2557 x" + std::string(75, ' '));
}

TEST(LastPicture, InPlaceStartsAtTheTopAndErasesTheRest) {
  Picture picture;
  picture.Put(1, 0, "B");
  picture.view.cursorRow = 2;
  // Row 0 holds nothing but is still written, since rows are left out only below the picture and
  // never above it.
  const std::string blankRow = "\x1b[0;37;40m" + std::string(80, ' ') + "\x1b[0m";
  const std::string rowB = "\x1b[0;37;40mB" + std::string(79, ' ') + "\x1b[0m";
  // On a wider terminal the rest of each row is erased; on one of 80 columns there is no rest,
  // and erasing at the margin would take the last cell.
  EXPECT_EQ(picture.Text(100, ColourSupport::Sixteen, true),
            "\x1b[H" + blankRow + "\x1b[K\r\n" + rowB + "\x1b[K\r\n\x1b[J");
  EXPECT_EQ(picture.Text(80, ColourSupport::Sixteen, true), "\x1b[H" + blankRow + "\r\n" + rowB + "\r\n\x1b[J");
}

TEST(LastPicture, WithoutColoursOnlyAttributes) {
  Picture picture;
  picture.Put(0, 0, "M", 112);
  picture.view.cursorRow = 1;
  // Attribute 112 is 0x70, shown as reverse when there are no colours. The first reset switches
  // that off for the 79 blanks, and the second closes the row as it does for every row.
  EXPECT_EQ(picture.Text(80, ColourSupport::None), "\x1b[0;7mM\x1b[0m" + std::string(79, ' ') + "\x1b[0m\r\n");
}

}  // namespace
}  // namespace rlx::terminal
