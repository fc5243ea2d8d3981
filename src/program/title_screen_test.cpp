#include "program/title_screen.h"

#include <gtest/gtest.h>

namespace rlx::program {
namespace {

uint8_t At(int row, int column) {
  return static_cast<uint8_t>(TitleScreenLines()[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)]);
}

std::string Text(int row, int column, int length) {
  return TitleScreenLines()[static_cast<size_t>(row - 1)].substr(static_cast<size_t>(column - 1),
                                                                  static_cast<size_t>(length));
}

TEST(TitleScreenLinesTest, TwentyThreeLinesOf78WithColumnOneBlank) {
  ASSERT_EQ(TitleScreenLines().size(), 23u);
  for (const std::string& line : TitleScreenLines()) {
    EXPECT_EQ(line.size(), 78u);
    EXPECT_EQ(line[0], ' ');
  }
}

TEST(TitleScreenLinesTest, FramesAndCorners) {
  struct Cell { int row, column; uint8_t glyph; };
  for (Cell cell : {Cell{1, 2, 201}, Cell{1, 3, 205}, Cell{1, 77, 205}, Cell{1, 78, 187}, Cell{23, 2, 200},
                    Cell{23, 78, 188}, Cell{12, 2, 186}, Cell{12, 78, 186}, Cell{3, 5, 201}, Cell{3, 6, 205},
                    Cell{3, 74, 205}, Cell{3, 75, 187}, Cell{21, 5, 200}, Cell{21, 75, 188}, Cell{4, 5, 186},
                    Cell{20, 75, 186}}) {
    EXPECT_EQ(At(cell.row, cell.column), cell.glyph) << "row " << cell.row << " column " << cell.column;
  }
}

TEST(TitleScreenLinesTest, CheckerPatternBetweenTheFrames) {
  constexpr uint8_t kSquare = 254, kShade = 176;
  for (int column = 3; column <= 77; ++column) {
    EXPECT_EQ(At(2, column), column % 2 == 1 ? kSquare : kShade) << column;
    EXPECT_EQ(At(22, column), column % 2 == 1 ? kShade : kSquare) << column;
  }
  for (int row = 3; row <= 21; ++row) {
    for (int column : {3, 4, 76, 77}) {
      EXPECT_EQ(At(row, column), (row + column) % 2 == 1 ? kSquare : kShade) << row << "," << column;
    }
  }
  EXPECT_EQ(Text(4, 3, 2), "\xFE\xB0");
  EXPECT_EQ(Text(4, 76, 2), "\xB0\xFE");
}

TEST(TitleScreenLinesTest, TitleBetweenRules) {
  EXPECT_EQ(Text(14, 21, 10), "NETHERLOOM");
  EXPECT_EQ(Text(14, 36, 8), "VARIABLE");
  EXPECT_EQ(Text(14, 51, 9), "EVALUATOR");
  EXPECT_EQ(Text(13, 17, 49), std::string(49, '\xC4'));
  EXPECT_EQ(Text(15, 17, 49), std::string(49, '\xC4'));
  EXPECT_EQ(At(13, 16), ' ');
  EXPECT_EQ(At(13, 66), ' ');
  EXPECT_EQ(Text(12, 6, 69), std::string(69, ' '));
  EXPECT_EQ(Text(16, 6, 69), std::string(69, ' '));
  EXPECT_EQ(Text(19, 6, 69), std::string(69, ' '));
}

TEST(TitleScreenLinesTest, MonogramStaysInItsColumnsWithTheFullStops) {
  auto inside = [](int column) {
    return (column >= 17 && column <= 25) || (column >= 34 && column <= 44) || (column >= 55 && column <= 60);
  };
  for (int row = 4; row <= 11; ++row) {
    for (int column = 6; column <= 74; ++column) {
      bool fullStop = row == 11 && (column == 28 || column == 29 || column == 47 || column == 48 ||
                                    column == 64 || column == 65);
      uint8_t glyph = At(row, column);
      if (fullStop) {
        EXPECT_EQ(glyph, 176) << row << "," << column;
      } else if (!inside(column)) {
        EXPECT_EQ(glyph, ' ') << row << "," << column;
      } else {
        EXPECT_TRUE(glyph == ' ' || glyph == 176) << row << "," << column;
      }
    }
  }
}

TEST(TitleScreenLinesTest, CreditsAndRightsInsideThePanel) {
  for (int row : {17, 18, 20}) {
    EXPECT_NE(Text(row, 6, 69), std::string(69, ' ')) << row;
    EXPECT_EQ(At(row, 5), 186);
    EXPECT_EQ(At(row, 75), 186);
  }
}

}  // namespace
}  // namespace rlx::program
