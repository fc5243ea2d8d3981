#include "evaluator/name_dictionary.h"

#include <string>

#include "evaluator/line_reader.h"
#include "pc/channels.h"
#include "pc/machine.h"

namespace rlx::evaluator {
namespace {

constexpr int kChannel = 1;
constexpr size_t kNameWidth = 8;

namespace step {
constexpr uint16_t kLookUp = 1, kOpen = 2, kRead = 3, kClose = 4, kTakeNames = 5;
}  // namespace step

}  // namespace

std::string_view NameField(std::string_view line, int k) {
  const size_t start = kNameWidth * static_cast<size_t>(k - 1);
  if (start >= line.size()) return {};
  return line.substr(start, kNameWidth);
}

void ReadNames(Program& program) {
  program.location = {unit::kNames, step::kLookUp};
  const std::string definitionFile = program.baseName + ".DEF";
  program.haveNames = program.files.FileExists(definitionFile);
  if (!program.haveNames) return;

  program.location = {unit::kNames, step::kOpen};
  program.machine.channels().OpenInput(kChannel, definitionFile);

  // The two lines before the minimum line start empty for every file: a file with fewer than
  // two lines ahead of it gets empty names for what it lacks, never names left over from the
  // file of an earlier network.
  program.location = {unit::kNames, step::kRead};
  program.lineBeforePrevious.clear();
  program.previousLine.clear();
  program.currentLine = ReadTextLine(program, kChannel);
  while (program.currentLine.find("minimum") == std::string::npos) {
    program.lineBeforePrevious = std::move(program.previousLine);
    program.previousLine = std::move(program.currentLine);
    program.currentLine = ReadTextLine(program, kChannel);
  }

  program.location = {unit::kNames, step::kClose};
  program.machine.channels().CloseAll();

  program.location = {unit::kNames, step::kTakeNames};
  for (int k = 1; k <= program.nInputs; ++k) program.inputNames[k] = NameField(program.lineBeforePrevious, k);
  for (int k = 1; k <= program.nOutputs; ++k) program.outputNames[k] = NameField(program.previousLine, k);
}

}  // namespace rlx::evaluator
