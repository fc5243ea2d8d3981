#pragma once
#include <cstdint>

#include "pc/adapter.h"
#include "pc/cpu.h"

namespace rlx::fakes {

// An adapter model that counts what the machine asks of it and tells whether a store made now
// would be free of snow. Give it the machine's processor (WatchInterrupts) before the retrace
// query is asked.
class WatchedAdapter : public pc::AdapterModel {
 public:
  explicit WatchedAdapter(pc::AdapterKind kind) : AdapterModel(kind) {}
  void WatchInterrupts(const pc::Cpu& cpu) { cpu_ = &cpu; }

  uint8_t In(uint16_t port) override;
  DisplayCombination ReadDisplayCombination() const override;
  EgaInformation ReadEgaInformation() const override;

  uint32_t portReads() const { return portReads_; }      // every IN
  uint32_t statusReads() const { return statusReads_; }  // of 3BAh and 3DAh, which move the beam
  int adapterQueries() const { return adapterQueries_; }  // INT 10h 1A00h and 12h BL=10h

  // True when interrupts are off now, and among the reads of 3DAh made with interrupts off since
  // the last one made with them on, one returned bit 0 clear and a later one bit 0 set (so a
  // retrace began while interrupts were masked), and the beam is still in that retrace. A store
  // into video memory made while this holds cannot cause snow. Interrupts enabled and masked again
  // with no read in between go unseen.
  bool RetraceBeganWhileMasked() const;

 private:
  const pc::Cpu* cpu_ = nullptr;
  uint32_t portReads_ = 0;
  uint32_t statusReads_ = 0;
  mutable int adapterQueries_ = 0;
  bool sawNoRetraceMasked_ = false;
  bool sawRetraceBeginMasked_ = false;
};

}  // namespace rlx::fakes
