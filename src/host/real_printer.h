#pragma once
#include <string>
#include <vector>

#include "host/printer.h"

namespace rlx::host {

// Where LPT1's output goes on this host.
struct PrinterSetup {
  enum class Kind { None, Device, Command };
  Kind kind = Kind::None;
  std::string device;                // Device: a printer device file, written as the job goes
  std::vector<std::string> command;  // Command: a program and its arguments (no shell) that
                                     // receives the whole job on its standard input at Finish
};

// Looks for a printer, in this order:
//  1. RLX_PRINTER_COMMAND: the person running the program names a program (and its arguments,
//     separated by blanks) that takes each job on standard input; set but blank, it says that
//     there is no printer;
//  2. a writable printer device: /dev/usb/lp0, /dev/lp0;
//  3. the system print queue: `lp`, when `lpstat -d` reports a default destination or PRINTER or
//     LPDEST names one.
// With none of them, the PC has no printer port.
PrinterSetup FindPrinter();

// LPT1 over the host printer. Failures map to the printer's status: no such device or a busy one
// is "not ready", ENOSPC (how the kernel's printer drivers report the end of the paper) "out of
// paper", EIO a write fault, a device that accepts nothing for 30 seconds "not ready", a print
// command that cannot be started or fails an I/O error.
class RealPrinter : public Printer {
 public:
  explicit RealPrinter(PrinterSetup setup) : setup_(std::move(setup)) {}
  bool Present() override { return setup_.kind != PrinterSetup::Kind::None; }
  std::unique_ptr<PrintJob> StartJob(PrinterStatus& status) override;

 private:
  PrinterSetup setup_;
};

}  // namespace rlx::host
