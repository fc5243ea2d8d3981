#pragma once
#include <cstdint>
#include <string>

#include "pc/machine.h"
#include "host_test_support/fixed_clock.h"
#include "host_test_support/memory_file_system.h"
#include "host_test_support/recording_display.h"
#include "host_test_support/recording_printer.h"
#include "host_test_support/recording_speaker.h"
#include "host_test_support/scripted_keys.h"
#include "pc_test_support/watched_adapter.h"
#include "pc_test_support/watched_stores.h"

namespace rlx::fakes {

// A whole emulated PC over fakes, its adapter and its memory watched. When the scripted keys run
// out, the next wait throws host::HostShutdown, so a test never hangs.
struct TestMachine {
  explicit TestMachine(pc::AdapterKind adapter = pc::AdapterKind::VgaColour, bool redirected = false);

  ScriptedKeys keys;
  RecordingDisplay display;
  MemoryFileSystem files;
  RecordingPrinter printer;
  FixedClock clock;
  RecordingSpeaker speaker;
  WatchedAdapter adapter;
  WatchedStores stores;  // of the machine's memory, watching nothing until told to
  pc::Machine machine;

  // The active page as the user sees it; rows and columns count from 1.
  std::string Text(int row, int column, int length) const;
  std::string Row(int row) const;  // 80 characters
  uint8_t Char(int row, int column) const;
  uint8_t Attr(int row, int column) const;
};

}  // namespace rlx::fakes
