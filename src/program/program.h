#pragma once
#include <cstdint>
#include <string>

#include "file_search/file_services.h"
#include "program/code_location.h"
#include "program/weight_arrays.h"
#include "pc/machine.h"
#include "channels/channels.h"
#include "screen/video_globals.h"

namespace rlx::program {

// The channel the report goes out on, whatever its destination.
inline constexpr int kReportChannel = 4;

// Where the report goes, as the output control screen numbers its items (`outputChoice`).
namespace destination {
inline constexpr int16_t kScreen = 1;
inline constexpr int16_t kPrinter = 2;
inline constexpr int16_t kDiskFile = 3;
inline constexpr int16_t kCount = 3;
}  // namespace destination

// What the program keeps for the whole run; each pass overwrites it. What lives for one step
// only (the name reader's lines, the report's header line and line count) stays in that step.
struct Program {
  explicit Program(pc::Machine& m) : machine(m), channels(m.memory(), m.dos(), m.console()), screen{m, {}}, files(m) {}

  pc::Machine& machine;
  channels::Channels channels;  // the program's numbered files, over the machine's DOS and console
  screen::Screen screen;
  file_search::FileServices files;

  std::string fileName;  // the listed name chosen in the file selection, 12 characters blank-filled
  std::string baseName;  // fileName up to its first point, once the file is open
  WeightArrays network;

  int16_t outputChoice = 0;  // set by the output control screen: one of the destinations above
  int16_t pageLength = 0;    // the screen report pauses when its line count passes this

  CodeLocation location;
};

}  // namespace rlx::program
