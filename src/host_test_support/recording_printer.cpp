#include "host_test_support/recording_printer.h"

namespace rlx::fakes {

class RecordingPrinter::RecordingJob : public host::PrintJob {
 public:
  RecordingJob(RecordingPrinter& printer, size_t index) : printer_(printer), index_(index) {}
  ~RecordingJob() override {
    if (!job().finished) job().cancelled = true;
  }

  host::PrinterStatus Write(std::span<const uint8_t> bytes) override {
    for (const uint8_t byte : bytes) {
      if (printer_.failAfter_ && printer_.written_ >= *printer_.failAfter_) return printer_.failStatus_;
      job().bytes.push_back(static_cast<char>(byte));
      ++printer_.written_;
    }
    return host::PrinterStatus::Ok;
  }

  host::PrinterStatus Finish() override {
    if (printer_.finishStatus_ != host::PrinterStatus::Ok) return printer_.finishStatus_;
    job().finished = true;
    return host::PrinterStatus::Ok;
  }

 private:
  Job& job() { return printer_.jobs_[index_]; }
  RecordingPrinter& printer_;
  size_t index_;
};

std::string RecordingPrinter::AllBytes() const {
  std::string all;
  for (const Job& job : jobs_) all += job.bytes;
  return all;
}

std::unique_ptr<host::PrintJob> RecordingPrinter::StartJob(host::PrinterStatus& status) {
  if (!present_) {
    status = host::PrinterStatus::NotReady;
    return nullptr;
  }
  if (startStatus_ != host::PrinterStatus::Ok) {
    status = startStatus_;
    return nullptr;
  }
  status = host::PrinterStatus::Ok;
  jobs_.push_back({});
  return std::make_unique<RecordingJob>(*this, jobs_.size() - 1);
}

}  // namespace rlx::fakes
