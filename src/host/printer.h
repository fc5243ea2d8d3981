#pragma once
#include <cstdint>
#include <memory>
#include <span>

namespace rlx::host {

// Unavailable: there is no printer to take the job (a print queue without a destination).
enum class PrinterStatus { Ok, NotReady, WriteFault, OutOfPaper, IoError, Unavailable };

// One print job: bytes go out in order; Finish ends the job (a queue prints it then).
class PrintJob {
 public:
  virtual ~PrintJob() = default;  // destroying an unfinished job cancels it
  virtual PrinterStatus Write(std::span<const uint8_t> bytes) = 0;
  virtual PrinterStatus Finish() = 0;
};

// The first parallel printer. Absent when the host has neither a printer device nor a print queue.
class Printer {
 public:
  virtual ~Printer() = default;
  virtual bool Present() = 0;
  virtual std::unique_ptr<PrintJob> StartJob(PrinterStatus& status) = 0;  // null with status on failure
};

}  // namespace rlx::host
