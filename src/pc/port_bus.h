#pragma once
#include <cstdint>

namespace rlx::pc {

// The I/O ports as the processor reaches them: IN returns what the device at the port answers
// (FFh where none listens), OUT hands a value to it.
class PortBus {
 public:
  virtual ~PortBus() = default;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
};

}  // namespace rlx::pc
