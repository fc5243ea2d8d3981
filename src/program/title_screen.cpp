#include "program/title_screen.h"

#include <array>
#include <string_view>

#include "program/cycle.h"
#include "pc/machine.h"

namespace rlx::program {
namespace {

constexpr char kDoubleTopLeft = static_cast<char>(201);
constexpr char kDoubleTopRight = static_cast<char>(187);
constexpr char kDoubleBottomLeft = static_cast<char>(200);
constexpr char kDoubleBottomRight = static_cast<char>(188);
constexpr char kDoubleHorizontal = static_cast<char>(205);
constexpr char kDoubleVertical = static_cast<char>(186);
constexpr char kSquare = static_cast<char>(254);
constexpr char kShade = static_cast<char>(176);
constexpr char kRule = static_cast<char>(196);

// The monogram, rows 4 to 11; '#' is a shaded cell. Each entry: first column, rows of the letter.
struct Glyph {
  int firstColumn;
  std::array<std::string_view, 8> rows;
};
constexpr std::array<Glyph, 3> kMonogram{{
    {17, {"###....##", "####...##", "##.##..##", "##..##.##", "##...####", "##....###", "##.....##",
          "##.....##"}},
    {34, {"##.......##", "##.......##", ".##.....##.", ".##.....##.", "..##...##..", "...##.##...",
          "....###....", ".....#....."}},
    {55, {"######", "##....", "##....", "#####.", "##....", "##....", "##....", "######"}},
}};
constexpr std::array<int, 3> kFullStopColumns{28, 47, 64};

constexpr std::string_view kCredit1 = "Relevance of every input for every output of a trained network";
constexpr std::string_view kCredit2 = "Companion to the NETHERLOOM neural-network simulator";
constexpr std::string_view kRights = "Copyright (C) Netherloom Software. All rights reserved.";

// Column c (from 1) of a line is index c - 1.
void Put(std::string& line, int column, char glyph) { line[static_cast<size_t>(column - 1)] = glyph; }

void PutText(std::string& line, int column, std::string_view text) {
  line.replace(static_cast<size_t>(column - 1), text.size(), text);
}

void PutCentredInPanel(std::string& line, std::string_view text) {
  constexpr int kPanelFirst = 6, kPanelWidth = 69;
  PutText(line, kPanelFirst + (kPanelWidth - static_cast<int>(text.size())) / 2, text);
}

char Pattern(int row, int column) { return (row + column) % 2 == 1 ? kSquare : kShade; }

// The top or bottom line of a double frame from column left to column right.
void FrameLine(std::string& line, int left, int right, bool top) {
  Put(line, left, top ? kDoubleTopLeft : kDoubleBottomLeft);
  for (int column = left + 1; column < right; ++column) Put(line, column, kDoubleHorizontal);
  Put(line, right, top ? kDoubleTopRight : kDoubleBottomRight);
}

std::vector<std::string> BuildLines() {
  std::vector<std::string> lines(23, std::string(78, ' '));
  for (int row = 1; row <= 23; ++row) {
    std::string& line = lines[static_cast<size_t>(row - 1)];
    if (row == 1 || row == 23) {
      FrameLine(line, 2, 78, row == 1);
      continue;
    }
    Put(line, 2, kDoubleVertical);
    Put(line, 78, kDoubleVertical);
    if (row == 2 || row == 22) {
      // Row 2 has the square in odd columns, row 22 the shade.
      bool squareInOdd = row == 2;
      for (int column = 3; column <= 77; ++column) {
        Put(line, column, (column % 2 == 1) == squareInOdd ? kSquare : kShade);
      }
      continue;
    }
    for (int column : {3, 4, 76, 77}) Put(line, column, Pattern(row, column));
    if (row == 3 || row == 21) {
      FrameLine(line, 5, 75, row == 3);
      continue;
    }
    Put(line, 5, kDoubleVertical);
    Put(line, 75, kDoubleVertical);
  }

  for (const Glyph& glyph : kMonogram) {
    for (size_t r = 0; r < glyph.rows.size(); ++r) {
      for (size_t c = 0; c < glyph.rows[r].size(); ++c) {
        if (glyph.rows[r][c] == '#') Put(lines[3 + r], glyph.firstColumn + static_cast<int>(c), kShade);
      }
    }
  }
  for (int column : kFullStopColumns) {
    Put(lines[10], column, kShade);
    Put(lines[10], column + 1, kShade);
  }
  for (int column = 17; column <= 65; ++column) {
    Put(lines[12], column, kRule);
    Put(lines[14], column, kRule);
  }
  PutText(lines[13], 21, "NETHERLOOM");
  PutText(lines[13], 36, "VARIABLE");
  PutText(lines[13], 51, "EVALUATOR");
  PutCentredInPanel(lines[16], kCredit1);
  PutCentredInPanel(lines[17], kCredit2);
  PutCentredInPanel(lines[19], kRights);
  return lines;
}

}  // namespace

const std::vector<std::string>& TitleScreenLines() {
  static const std::vector<std::string> lines = BuildLines();
  return lines;
}

void ShowTitleScreen(Program& program) {
  pc::Console& console = program.machine.console();
  console.Clear();
  for (const std::string& line : TitleScreenLines()) {
    console.Write(line);
    console.LineEnd();
  }
  WaitForKey(program);
}

}  // namespace rlx::program
