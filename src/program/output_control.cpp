#include "program/output_control.h"

#include <string>
#include <vector>

#include "pc/machine.h"
#include "channels/channels.h"
#include "screen/toolkit.h"

namespace rlx::program {
namespace {

namespace step {
inline constexpr uint16_t kMenu = 0x0010;
inline constexpr uint16_t kOpen = 0x0020;
}  // namespace step

constexpr int16_t kScreenPageLength = 22;

}  // namespace

std::string ReportFileName(const Program& program) { return program.baseName + ".RLX"; }

void OutputControl(Program& program) {
  program.location = {unit::kOutputControl, step::kMenu};
  pc::Console& console = program.machine.console();
  const std::vector<std::string> destinations{"", "Screen     ", "Printer    ", "Disk File  "};
  console.Clear();
  console.Locate(5, 25);
  console.Write("O U T P U T   C O N T R O L");
  console.LineEnd();
  console.Locate(14, 19);
  console.Write("< Arrow keys move cursor.  Enter Selects >");
  console.LineEnd();

  const int16_t top = 7, left = 30, bottom = 13, right = 45, singleLine = 1, keepColours = -1, activePage = -1;
  screen::DrawBox(program.screen, top, left, bottom, right, singleLine, keepColours, activePage);
  const int16_t initialChoice = 1, normalAttr = 23, highlightAttr = 112, rowsPerColumn = destination::kCount, columns = 1,
                columnGap = 3, menuTop = 9, menuLeft = 33;
  int16_t key = 0;
  // The menu takes the number of items in the choice and gives back the one chosen.
  program.outputChoice = destination::kCount;
  screen::MenuSelect(program.screen, destinations[1], initialChoice, program.outputChoice, key, normalAttr,
                     highlightAttr, rowsPerColumn, columns, columnGap, menuTop, menuLeft);

  program.location = {unit::kOutputControl, step::kOpen};
  channels::Channels& channels = program.channels;
  switch (program.outputChoice) {
    case destination::kScreen:
      program.pageLength = kScreenPageLength;
      channels.OpenOutput(kReportChannel, channels::kScreenDevice);
      break;
    case destination::kPrinter:
      channels.OpenOutput(kReportChannel, channels::kPrinterDevice);
      break;
    default:
      channels.OpenOutput(kReportChannel, ReportFileName(program));
      break;
  }
}

}  // namespace rlx::program
