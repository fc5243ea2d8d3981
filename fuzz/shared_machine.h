#pragma once
#include <string>
#include <string_view>

#include "program/program.h"
#include "pc/machine.h"
#include "channels/channels.h"
#include "pc_test_support/test_machine.h"

// One emulated PC for the whole fuzzing run: building one (1 MiB of memory, the video reset) for
// every input would cost far more than the reading itself. Each input gets programs of its own;
// every reading starts with all channels closed and its file alone in the directory; a program
// abandons its channels when the input is done with it, so that no DOS handle outlives it.
inline rlx::fakes::TestMachine& SharedMachine() {
  static rlx::fakes::TestMachine machine;
  return machine;
}

// Makes `hostName` the only file of the current directory.
inline void PutOnlyFile(rlx::program::Program& program, const std::string& hostName, std::string_view contents) {
  rlx::fakes::TestMachine& test = SharedMachine();
  program.channels.CloseAll();
  for (const std::string& name : test.files.HostNames()) test.files.Remove(name);
  test.files.AddFile(hostName, contents);
}

// As the cycle opens the weight file.
inline void OpenOnChannel1(rlx::program::Program& program, const std::string& hostName, std::string_view contents) {
  PutOnlyFile(program, hostName, contents);
  program.channels.OpenInput(1, hostName);
}
