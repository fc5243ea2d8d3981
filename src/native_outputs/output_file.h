#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/file_system.h"

namespace rlx::native_outputs {

// An output that could not be written: what() is the program's failure line for the host's
// error, at the report unit's step that met it.
class OutputFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the bytes reach the host. A file named the DOS way goes out as the program's report
// channel sends a file: the whole blocks of 4 KiB with the rows, the rest when it is closed. A
// file under a name DOS cannot hold goes out in one write with the rows.
enum class Blocks { AsTheReportChannel, InOneWrite };

// Writes `text` into `folder` as `hostName`, replaced whole: a temporary file, put in place by
// the commit only when every byte is written, so a failure leaves the old file as it was. The
// report unit's steps: the create at 1500:0010, the writing at 0030, the close and commit at
// 0040. Throws OutputFailure.
void WriteOutputFile(host::FileSystem& folder, const std::string& hostName, std::string_view text, Blocks blocks);

}  // namespace rlx::native_outputs
