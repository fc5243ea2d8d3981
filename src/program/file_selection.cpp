#include "program/file_selection.h"

#include <vector>

#include "program/cycle.h"
#include "pc/machine.h"
#include "screen/toolkit.h"

namespace rlx::program {
namespace {

namespace step {
inline constexpr uint16_t kList = 0x0010;
inline constexpr uint16_t kPick = 0x0020;
}  // namespace step

constexpr int16_t kEscape = 27;

}  // namespace

std::string WeightFilePattern() { return "*" + std::string(kWeightFileExtension); }

void FileSelection(Program& program, std::string& fileName) {
  program.location = {unit::kFileSelection, step::kList};
  pc::Console& console = program.machine.console();
  console.Locate(25, 1);
  console.SetCursorVisible(false);

  fileName = WeightFilePattern();
  int16_t fileCount = program.files.FileCount(fileName);
  if (fileCount <= 0) EndProgram(program);

  std::vector<std::string> nameList(static_cast<size_t>(fileCount) + 1, std::string(12, ' '));
  nameList[0] = fileName;
  program.files.ReadFileNames(nameList);

  console.Clear();
  console.Locate(8, 18);
  console.Write("NETHERLOOM VARIABLE EVALUATOR: File selection");
  console.LineEnd();
  console.Locate(18, 14);
  console.Write("< Arrow keys move cursor.  Enter Selects   Esc Exits >");
  console.LineEnd();

  program.location = {unit::kFileSelection, step::kPick};
  int16_t key = 0;
  const int16_t textAttr = 0, normalAttr = 112, highlightAttr = 23, frameAttr = 118;
  int16_t chosen = fileCount;  // the picker takes the number of items and gives back the one chosen
  screen::PickFile(program.screen, nameList[1], chosen, key, textAttr, normalAttr, highlightAttr, frameAttr);
  if (key == kEscape) EndProgram(program);
  fileName = nameList[static_cast<size_t>(chosen)];
}

}  // namespace rlx::program
