#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/printer.h"

namespace rlx::fakes {

// A printer that records every job, with fault injection.
class RecordingPrinter : public host::Printer {
 public:
  struct Job {
    std::string bytes;
    bool finished = false;
    bool cancelled = false;  // destroyed before Finish
  };

  void SetPresent(bool present) { present_ = present; }
  // Writes fail with this status once `bytes` bytes have gone out in all jobs together; the
  // write that reaches the limit delivers the bytes up to it.
  void FailAfter(size_t bytes, host::PrinterStatus status) { failAfter_ = bytes; failStatus_ = status; }
  void FailStartJob(host::PrinterStatus status) { startStatus_ = status; }  // Ok: start works again
  void FailFinish(host::PrinterStatus status) { finishStatus_ = status; }

  const std::vector<Job>& jobs() const { return jobs_; }
  std::string AllBytes() const;  // every job's bytes, in order

  bool Present() override { return present_; }
  std::unique_ptr<host::PrintJob> StartJob(host::PrinterStatus& status) override;

 private:
  class RecordingJob;
  bool present_ = true;
  std::vector<Job> jobs_;
  size_t written_ = 0;
  std::optional<size_t> failAfter_;
  host::PrinterStatus failStatus_ = host::PrinterStatus::Ok;
  host::PrinterStatus startStatus_ = host::PrinterStatus::Ok;
  host::PrinterStatus finishStatus_ = host::PrinterStatus::Ok;
};

}  // namespace rlx::fakes
