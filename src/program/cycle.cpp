#include "program/cycle.h"

#include "program/file_selection.h"
#include "program/definition_file.h"
#include "program/output_control.h"
#include "program/relevance.h"
#include "program/report.h"
#include "program/weight_file.h"
#include "pc/machine.h"

namespace rlx::program {
namespace {

namespace step {
inline constexpr uint16_t kSelect = 0x0010;
inline constexpr uint16_t kOpen = 0x0020;
inline constexpr uint16_t kLimits = 0x0030;
inline constexpr uint16_t kClose = 0x0040;
inline constexpr uint16_t kReport = 0x0050;
inline constexpr uint16_t kNextPass = 0x0060;
}  // namespace step

void At(Program& program, uint16_t where) { program.location = {unit::kCycle, where}; }

// The listed name is blank-filled to 12 characters; DOS takes at most three characters after the
// point, so the blanks never reach the open.
std::string NameToOpen(const std::string& listed) {
  std::string name = listed;
  if (size_t point = name.find('.'); point != std::string::npos && name.size() > point + 4) {
    name.resize(point + 4);
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// The text before the first point. A listed name always has one; a blank entry (left when the
// directory reading stopped early) has none and keeps its text without the blanks.
std::string BaseNameOf(const std::string& listed) {
  size_t point = listed.find('.');
  if (point != std::string::npos) return listed.substr(0, point);
  return NameToOpen(listed);
}

}  // namespace

void OpenNetworkFile(Program& program) {
  At(program, step::kOpen);
  program.channels.OpenInput(1, NameToOpen(program.fileName));
  program.baseName = BaseNameOf(program.fileName);
}

void OpenNetwork(Program& program) {
  OpenNetworkFile(program);
  ReadLayerSizes(program);
}

std::string_view ExceededLimit(const Program& program) {
  if (program.network.nLayers > 3) return "CAN'T HANDLE MORE THAN ONE HIDDEN LAYER";
  if (program.network.nOutputs > 9) return "CAN'T HANDLE MORE THAN 9 OUTPUTS";
  return {};
}

void ReadNetwork(Program& program) {
  CreateEvaluationArrays(program);
  ReadWeightBlocks(program);
  ComputeRelevance(program);
  At(program, step::kClose);
  program.channels.CloseAll();
  ReadNames(program);
}

void EvaluationCycle(Program& program) {
  pc::Machine& machine = program.machine;
  for (;;) {
    At(program, step::kSelect);
    machine.console().Clear();
    FileSelection(program, program.fileName);

    OpenNetwork(program);
    At(program, step::kLimits);
    if (std::string_view limit = ExceededLimit(program); !limit.empty()) LimitWarning(program, limit);
    ReadNetwork(program);
    const std::string headerLine = BuildHeaderLine(program);
    OutputControl(program);
    At(program, step::kReport);
    machine.console().Clear();
    WriteReport(program, headerLine);

    At(program, step::kNextPass);
    program.channels.CloseAll();
  }
}

void RunProgram(Program& program) {
  program.channels.Install();
  try {
    ShowTitleScreen(program);
    EvaluationCycle(program);
  } catch (const channels::RuntimeFailure& failure) {
    ReportFailure(program, failure.number());
  }
}

}  // namespace rlx::program
