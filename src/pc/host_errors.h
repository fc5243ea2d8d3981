#pragma once
#include <cstdint>
#include <optional>

#include "host/file_system.h"
#include "host/printer.h"
#include "pc/dos.h"

namespace rlx::pc {

// How a host failure reaches the program: the critical ones through the INT 24h handler, with
// the code DOS would pass it; the others as the DOS error code with the carry flag.
std::optional<CriticalCode> CriticalCodeOf(host::FileError error);  // nullopt when not critical
uint16_t DosErrorOf(host::FileError error);  // for the errors that are not critical

// A printer failure is always critical, and always on a character device while writing.
CriticalError PrinterCriticalError(host::PrinterStatus status);

}  // namespace rlx::pc
