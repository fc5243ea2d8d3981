#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/printer.h"

namespace rlx::real {

// Where LPT1's output goes on this host.
struct PrinterSetup {
  enum class Kind { None, Device, Command, Queue };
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
//  3. the system print queue, when its commands (`lp`, `lpstat`) are installed. Which
//     destination it has, and in what state, is asked at each job (see PrintQueue): a queue
//     without a destination is "unavailable" then.
// With none of them, the PC has no printer port.
PrinterSetup FindPrinter();

// LPT1 over the host printer: a job goes to the device, the command or the queue of the setup.
class RealPrinter : public host::Printer {
 public:
  explicit RealPrinter(PrinterSetup setup) : setup_(std::move(setup)) {}
  bool Present() override { return setup_.kind != PrinterSetup::Kind::None; }
  // A print command that cannot run (not found as execvp would find it, or not executable) is a
  // printer that is not ready.
  std::unique_ptr<host::PrintJob> StartJob(host::PrinterStatus& status) override;

  // From now on, the programs a job runs are ended once `endRequested` says that the run is to
  // end, and the job's calls then throw host::HostShutdown: the run ends as at a key wait, and no
  // printer failure is reported for a command that was ended, not failed.
  void EndCommandsWhen(std::function<bool()> endRequested) { endRequested_ = std::move(endRequested); }

 private:
  std::unique_ptr<host::PrintJob> StartJobOf(const PrinterSetup& setup, host::PrinterStatus& status) const;
  PrinterSetup setup_;
  std::function<bool()> endRequested_;
};

}  // namespace rlx::real
