#pragma once
#include <cstdint>
#include <string>

#include "dosfiles/file_services.h"
#include "evaluator/code_location.h"
#include "evaluator/network.h"
#include "pc/machine.h"
#include "runtime/channels.h"
#include "screen/video_globals.h"

namespace rlx::evaluator {

// What the program keeps for the whole run; each pass overwrites it. What lives for one step
// only (the name reader's lines, the report's header line and line count) stays in that step.
struct Program {
  explicit Program(pc::Machine& m) : machine(m), channels(m.memory(), m.dos(), m.console()), screen{m, {}}, files(m) {}

  pc::Machine& machine;
  runtime::Channels channels;  // the program's numbered files, over the machine's DOS and console
  screen::Screen screen;
  dosfiles::FileServices files;

  std::string fileName;  // 12 characters from the file selection; cut to the base name once open
  std::string baseName;
  Network network;

  int16_t outputChoice = 0;  // set by the output control screen: 1 Screen, 2 Printer, 3 Disk File
  int16_t pageLength = 0;    // the screen report pauses when its line count passes this

  CodeLocation location;
};

}  // namespace rlx::evaluator
