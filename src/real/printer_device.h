#pragma once
#include <memory>
#include <string>

#include "host/printer.h"

namespace rlx::real {

// A job written to a printer device file as it goes. Failures: no such device or a busy one is
// "not ready", ENOSPC (how the kernel's printer drivers report the end of the paper) "out of
// paper", EIO a write fault, a device that accepts nothing for 30 seconds "not ready", anything
// else an I/O error. Null with the status when the device cannot be opened.
std::unique_ptr<host::PrintJob> StartDeviceJob(const std::string& device, host::PrinterStatus& status);

}  // namespace rlx::real
