#pragma once
#include <cstdint>

namespace rlx::pc {

class AdapterModel;

// The processor state the program touches directly: the interrupt flag and the I/O ports.
class Cpu {
 public:
  explicit Cpu(AdapterModel& adapter) : adapter_(adapter) {}
  void DisableInterrupts() { interruptsEnabled_ = false; }  // CLI
  void EnableInterrupts() { interruptsEnabled_ = true; }    // STI
  bool InterruptsEnabled() const { return interruptsEnabled_; }
  uint8_t In(uint16_t port);  // 3BAh and 3DAh answer from the adapter; other ports read FFh
  void Out(uint16_t port, uint8_t value);

 private:
  AdapterModel& adapter_;
  bool interruptsEnabled_ = true;
};

}  // namespace rlx::pc
