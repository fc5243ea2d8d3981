/*
 * Passes reads of the two status ports to the adapter; other ports read as FFh and writes are
 * dropped. With interrupts off, colour status reads also track whether a retrace was seen to
 * begin.
 */
#include "pc/cpu.h"

#include "pc/adapter.h"
#include "pc/bios_data.h"

namespace rlx::pc {

void Cpu::DisableInterrupts() {
  interruptsEnabled_ = false;
  sawNoRetraceMasked_ = false;
  sawRetraceBeginMasked_ = false;
}

uint8_t Cpu::In(uint16_t port) {
  ++portReads_;
  if (port != bios::kMonoStatusPort && port != bios::kColourStatusPort) return 0xFF;
  const uint8_t value = adapter_.ReadStatusPort(port);
  if (port == bios::kColourStatusPort && !interruptsEnabled_) {
    // Bit 0 must be seen clear before a set bit counts, so a retrace already running at the first
    // read is not taken for a new one.
    if ((value & 0x01) == 0) {
      sawNoRetraceMasked_ = true;
      sawRetraceBeginMasked_ = false;
    } else if (sawNoRetraceMasked_) {
      sawRetraceBeginMasked_ = true;
    }
  }
  return value;
}

void Cpu::Out(uint16_t, uint8_t) {}

bool Cpu::RetraceBeganWhileMasked() const {
  return !interruptsEnabled_ && sawRetraceBeginMasked_ && adapter_.InRetrace();
}

}  // namespace rlx::pc
