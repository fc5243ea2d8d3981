/*
 * Builds a PC from the host services and joins its parts. Both public ways to make one end in the
 * same private constructor, which creates each device over those before it. The keyboard gets two
 * callbacks into the machine: one shows the screen before a wait, the other beeps when a key is
 * dropped. View gives the host a window onto video memory, not a copy.
 */
#include "pc/machine.h"

#include <utility>

#include "pc/bios_data.h"

namespace rlx::pc {

namespace {
constexpr uint16_t kFirstPrinterPort = 0x378;
constexpr int kOverflowBeepHertz = 800;
}  // namespace

Machine::Machine(HostServices host, AdapterKind adapter, MemoryBlocks* memoryBlocks)
    : Machine(host, std::make_unique<AdapterModel>(adapter), memoryBlocks) {}

Machine::Machine(HostServices host, Devices devices) : Machine(host, devices.adapter, devices.stores, nullptr) {}

Machine::Machine(HostServices host, std::unique_ptr<AdapterModel> ownAdapter, MemoryBlocks* memoryBlocks)
    : Machine(host, *ownAdapter, nullptr, memoryBlocks) {
  // The pointer moves but the adapter does not, so the reference adapter_ bound during the
  // delegated construction stays valid.
  ownAdapter_ = std::move(ownAdapter);
}

Machine::Machine(HostServices host, AdapterModel& adapter, StoreObserver* stores, MemoryBlocks* memoryBlocks)
    : host_(host),
      adapter_(adapter),
      memory_(stores, memoryBlocks),
      cpu_(adapter_),
      video_(memory_, adapter_),
      timer_(host_.clock, host_.speaker),
      keyboard_(host_.keys, [this] { ShowOnDisplay(); }, &timer_, {&host_.clock, [this] { OverflowBeep(); }}),
      console_(memory_, video_),
      dos_(memory_, host_.files, host_.printer, host_.clock, host_.stdinRedirected, host_.stdoutRedirected) {
  memory_.Write16(bios::kDataSegment, bios::kPrinterPort1, host_.printer.Present() ? kFirstPrinterPort : 0);
  video_.Reset();
}

host::ScreenView Machine::View() const {
  host::ScreenView view;
  view.rows = VideoBios::kRows;
  view.columns = VideoBios::kColumns;
  const auto size = static_cast<uint32_t>(view.rows * view.columns * 2);
  uint32_t start = Memory::Linear(video_.ActivePageSegment(), 0);
  // A view is 25 x 80 x 2 = 4000 bytes, so a page starting above FF060h is shown from FF060h
  // instead.
  if (start + size > Memory::kSize) start = Memory::kSize - size;  // the span must stay inside memory
  view.cells = std::span<const uint8_t>(memory_.Data() + start, size);
  const auto cursor = video_.GetCursorPosition(video_.GetMode().activePage);
  view.cursorRow = cursor.row;
  view.cursorColumn = cursor.column;
  view.cursorVisible = video_.CursorVisible();
  view.monochrome = adapter_.monochrome();
  return view;
}

void Machine::ShowOnDisplay() { host_.display.Show(View()); }

// The BIOS beeps when a key finds its buffer full; a tone the program plays is left alone.
void Machine::OverflowBeep() {
  // The calls below go straight to the speaker, past the timer, so they would cut off a playing
  // tone while the timer still counted it as sounding.
  if (timer_.Sounding()) return;
  host_.speaker.StartTone(kOverflowBeepHertz);
  host_.speaker.Stop();
}

}  // namespace rlx::pc
