#pragma once
#include <cstdint>

#include "pc/port_bus.h"

namespace rlx::pc {

// The processor state the program touches directly: the interrupt flag and the I/O ports.
class Cpu {
 public:
  explicit Cpu(PortBus& ports) : ports_(ports) {}
  void DisableInterrupts() { interruptsEnabled_ = false; }  // CLI
  void EnableInterrupts() { interruptsEnabled_ = true; }    // STI
  bool InterruptsEnabled() const { return interruptsEnabled_; }
  uint8_t In(uint16_t port) { return ports_.In(port); }
  void Out(uint16_t port, uint8_t value) { ports_.Out(port, value); }

 private:
  PortBus& ports_;
  bool interruptsEnabled_ = true;
};

}  // namespace rlx::pc
