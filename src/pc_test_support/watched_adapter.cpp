#include "pc_test_support/watched_adapter.h"

#include "pc/bios_data.h"

namespace rlx::fakes {

uint8_t WatchedAdapter::In(uint16_t port) {
  ++portReads_;
  if (port == pc::bios::kMonoStatusPort || port == pc::bios::kColourStatusPort) ++statusReads_;
  const uint8_t value = AdapterModel::In(port);
  if (port != pc::bios::kColourStatusPort) return value;
  if (cpu_ == nullptr || cpu_->InterruptsEnabled()) {
    sawNoRetraceMasked_ = false;
    sawRetraceBeginMasked_ = false;
  } else if ((value & 0x01) == 0) {
    sawNoRetraceMasked_ = true;
    sawRetraceBeginMasked_ = false;
  } else if (sawNoRetraceMasked_) {
    sawRetraceBeginMasked_ = true;
  }
  return value;
}

pc::AdapterModel::DisplayCombination WatchedAdapter::ReadDisplayCombination() const {
  ++adapterQueries_;
  return AdapterModel::ReadDisplayCombination();
}

pc::AdapterModel::EgaInformation WatchedAdapter::ReadEgaInformation() const {
  ++adapterQueries_;
  return AdapterModel::ReadEgaInformation();
}

bool WatchedAdapter::RetraceBeganWhileMasked() const {
  return cpu_ != nullptr && !cpu_->InterruptsEnabled() && sawRetraceBeginMasked_ && InRetrace();
}

}  // namespace rlx::fakes
