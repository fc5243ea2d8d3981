#pragma once
#include <cstdint>
#include <memory>
#include <span>

namespace rlx::host {

// Unavailable: there is no printer to take the job (a print queue without a destination).
enum class PrinterStatus { Ok, NotReady, WriteFault, OutOfPaper, IoError, Unavailable };

// One print job: bytes go out in order; Finish ends the job (a queue prints it then). Owned by
// whoever started it; called from the emulated PC's thread only. A status other than Ok is the
// printer's answer to that call (the PC turns it into a critical error); the job may be tried
// again or dropped.
class PrintJob {
 public:
  virtual ~PrintJob() = default;  // destroying an unfinished job cancels it
  virtual PrinterStatus Write(std::span<const uint8_t> bytes) = 0;
  virtual PrinterStatus Finish() = 0;
};

// The first parallel printer. Absent when the host has neither a printer device nor a print queue.
// Called from the emulated PC's thread only.
class Printer {
 public:
  virtual ~Printer() = default;
  // Whether there is a printer at all (asked when the PC starts: its BIOS lists the port or not).
  virtual bool Present() = 0;
  virtual std::unique_ptr<PrintJob> StartJob(PrinterStatus& status) = 0;  // null with status on failure
};

}  // namespace rlx::host
