#pragma once
#include <memory>

#include "host/clock.h"
#include "host/display.h"
#include "host/file_system.h"
#include "host/key_source.h"
#include "host/printer.h"
#include "host/speaker.h"
#include "pc/adapter.h"
#include "pc/console.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/store_observer.h"
#include "pc/timer.h"
#include "pc/video_bios.h"

namespace rlx::pc {

struct HostServices {
  host::KeySource& keys;
  host::Display& display;
  host::FileSystem& files;
  host::Printer& printer;
  host::Clock& clock;
  host::Speaker& speaker;
  bool stdinRedirected = false;
  bool stdoutRedirected = false;
};

// The parts of a machine that may come from outside it: the display adapter (which is also the
// port bus) and an observer of the stores into memory. They must outlive the machine.
struct Devices {
  AdapterModel& adapter;
  StoreObserver* stores = nullptr;
};

// Everything the program may touch. Concrete and deterministic: a test builds one over fakes.
// At construction the video BIOS is reset and 0040:0008 holds 378h when the host has a printer,
// else 0. Every keyboard wait first shows the active page on the host display.
class Machine {
 public:
  // A machine with an adapter model of its own and no store observer; its memory is made over
  // `memoryBlocks` when given (which must outlive it).
  explicit Machine(HostServices host, AdapterKind adapter = AdapterKind::VgaColour,
                   MemoryBlocks* memoryBlocks = nullptr);
  Machine(HostServices host, Devices devices);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  AdapterModel& adapter() { return adapter_; }
  Cpu& cpu() { return cpu_; }
  VideoBios& video() { return video_; }
  const VideoBios& video() const { return video_; }
  Keyboard& keyboard() { return keyboard_; }
  Timer& timer() { return timer_; }
  Console& console() { return console_; }
  Dos& dos() { return dos_; }

  host::ScreenView View() const;  // the active page as it stands in video memory
  void ShowOnDisplay();           // the screen as it stands now, on the host display
  const HostServices& host() const { return host_; }

 private:
  Machine(HostServices host, std::unique_ptr<AdapterModel> ownAdapter, MemoryBlocks* memoryBlocks);
  Machine(HostServices host, AdapterModel& adapter, StoreObserver* stores, MemoryBlocks* memoryBlocks);
  void OverflowBeep();
  // Construction follows this order: each part is built over the ones above it.
  HostServices host_;
  std::unique_ptr<AdapterModel> ownAdapter_;  // the adapter, unless it came from outside
  AdapterModel& adapter_;
  Memory memory_;
  Cpu cpu_;
  VideoBios video_;
  Timer timer_;
  Keyboard keyboard_;
  Console console_;
  Dos dos_;
};

}  // namespace rlx::pc
