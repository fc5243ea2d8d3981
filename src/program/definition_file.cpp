#include "program/definition_file.h"

#include <string>

#include "program/line_reader.h"
#include "channels/channels.h"
#include "pc/machine.h"

namespace rlx::program {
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

std::string DefinitionFileName(const Program& program) { return program.baseName + ".DEF"; }

void ReadNames(Program& program) {
  program.location = {unit::kNames, step::kLookUp};
  const std::string definitionFile = DefinitionFileName(program);
  program.network.haveNames = program.files.FileExists(definitionFile);
  if (!program.network.haveNames) return;

  program.location = {unit::kNames, step::kOpen};
  program.channels.OpenInput(kChannel, definitionFile);

  // The lines start empty for every file: a file with fewer than two lines ahead of the minimum
  // line gets empty names for what it lacks, never names left over from another network's file.
  program.location = {unit::kNames, step::kRead};
  std::string lineBeforePrevious, previousLine;
  std::string currentLine = ReadTextLine(program, kChannel);
  while (currentLine.find("minimum") == std::string::npos) {
    lineBeforePrevious = std::move(previousLine);
    previousLine = std::move(currentLine);
    currentLine = ReadTextLine(program, kChannel);
  }

  program.location = {unit::kNames, step::kClose};
  program.channels.CloseAll();

  program.location = {unit::kNames, step::kTakeNames};
  WeightArrays& network = program.network;
  for (int k = 1; k <= network.nInputs; ++k) network.inputNames[k] = NameField(lineBeforePrevious, k);
  for (int k = 1; k <= network.nOutputs; ++k) network.outputNames[k] = NameField(previousLine, k);
}

}  // namespace rlx::program
