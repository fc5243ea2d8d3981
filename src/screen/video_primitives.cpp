#include "screen/video_primitives.h"

#include "pc/machine.h"

namespace rlx::screen {

namespace {

constexpr uint8_t kRetraceBit = 0x01;
// A status port whose retrace bit never changes would otherwise hold the program for ever; a
// real retrace comes round within a few hundred reads, so after this many the store goes ahead.
constexpr uint32_t kMaxStatusReads = 0x10000;

void WaitWhileRetraceIs(pc::Cpu& cpu, uint16_t port, bool inRetrace) {
  for (uint32_t reads = 0; reads < kMaxStatusReads; ++reads) {
    if (((cpu.In(port) & kRetraceBit) != 0) != inRetrace) return;
  }
}

// Lets a retrace already under way pass with interrupts enabled, then masks interrupts from the
// end of the retrace wait until the store is made, so the store falls inside a fresh retrace.
template <typename Store>
void SnowFreeStore(pc::Machine& machine, uint16_t snowPort, Store store) {
  if (snowPort == 0) {
    store();
    return;
  }
  pc::Cpu& cpu = machine.cpu();
  WaitWhileRetraceIs(cpu, snowPort, true);
  cpu.DisableInterrupts();
  WaitWhileRetraceIs(cpu, snowPort, false);
  store();
  cpu.EnableInterrupts();
}

pc::FarPtr Advance(pc::FarPtr destination, uint32_t bytes) {
  return {destination.segment, static_cast<uint16_t>(destination.offset + bytes)};
}

void StoreCell(pc::Memory& memory, pc::FarPtr at, Cell cell) {
  memory.Write16(at.segment, at.offset, static_cast<uint16_t>(cell.attribute << 8 | cell.character));
}

}  // namespace

pc::FarPtr VideoPutText(pc::Machine& machine, pc::FarPtr destination, uint16_t snowPort,
                        uint8_t attribute, std::string_view source) {
  pc::Memory& memory = machine.memory();
  pc::FarPtr at = destination;
  for (const char character : source) {
    const Cell cell{static_cast<uint8_t>(character), attribute};
    SnowFreeStore(machine, snowPort, [&] { StoreCell(memory, at, cell); });
    at = Advance(at, 2);
  }
  return at;
}

pc::FarPtr VideoFill(pc::Machine& machine, pc::FarPtr destination, uint16_t snowPort, Cell cell,
                     uint16_t count) {
  pc::Memory& memory = machine.memory();
  pc::FarPtr at = destination;
  for (uint32_t i = 0; i < count; ++i) {
    SnowFreeStore(machine, snowPort, [&] { StoreCell(memory, at, cell); });
    at = Advance(at, 2);
  }
  return at;
}

pc::FarPtr VideoPutByte(pc::Machine& machine, pc::FarPtr destination, uint16_t snowPort, uint8_t byte) {
  SnowFreeStore(machine, snowPort,
                [&] { machine.memory().Write8(destination.segment, destination.offset, byte); });
  return Advance(destination, 1);
}

pc::FarPtr VideoPutCell(pc::Machine& machine, pc::FarPtr destination, uint16_t snowPort, Cell cell) {
  SnowFreeStore(machine, snowPort, [&] { StoreCell(machine.memory(), destination, cell); });
  return Advance(destination, 2);
}

}  // namespace rlx::screen
