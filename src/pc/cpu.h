#pragma once
#include <cstdint>

namespace rlx::pc {

class AdapterModel;

// The processor state the program touches directly: the interrupt flag and the I/O ports.
class Cpu {
 public:
  explicit Cpu(AdapterModel& adapter) : adapter_(adapter) {}
  void DisableInterrupts();  // CLI
  void EnableInterrupts() { interruptsEnabled_ = true; }  // STI
  bool InterruptsEnabled() const { return interruptsEnabled_; }
  uint8_t In(uint16_t port);  // 3BAh and 3DAh answer from the adapter; other ports read FFh
  void Out(uint16_t port, uint8_t value);  // no port listens; the value is dropped

  // Test support for the snow-free stores. True when interrupts are off now and, since the last
  // DisableInterrupts, a read of 3DAh returned bit 0 clear and a later read returned bit 0 set
  // (so a retrace began while interrupts were masked) and the beam is still in that retrace.
  // A store into video memory made while this holds cannot cause snow.
  bool RetraceBeganWhileMasked() const;
  uint32_t portReads() const { return portReads_; }  // In calls so far, for "probes nothing" checks

 private:
  AdapterModel& adapter_;
  bool interruptsEnabled_ = true;
  bool sawNoRetraceMasked_ = false;
  bool sawRetraceBeginMasked_ = false;
  uint32_t portReads_ = 0;
};

}  // namespace rlx::pc
