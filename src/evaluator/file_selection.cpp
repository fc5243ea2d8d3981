#include "evaluator/file_selection.h"

#include <vector>

#include "evaluator/cycle.h"
#include "pc/machine.h"
#include "screen/toolkit.h"

namespace rlx::evaluator {

void FileSelection(Program& program, std::string& fileName) {
  program.location = {unit::kFileSelection, 0x0010};
  pc::Console& console = program.machine.console();
  console.Locate(25, 1);
  console.SetCursorVisible(false);

  fileName = "*.mtx";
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

  program.location = {unit::kFileSelection, 0x0020};
  int16_t key = 0;
  const int16_t textAttr = 0, normalAttr = 112, highlightAttr = 23, frameAttr = 118;
  screen::PickFile(program.screen, nameList[1], fileCount, key, textAttr, normalAttr, highlightAttr, frameAttr);
  if (key == 27) EndProgram(program);
  fileName = nameList[static_cast<size_t>(fileCount)];
}

}  // namespace rlx::evaluator
