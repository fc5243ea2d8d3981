#include "native_outputs/output_file.h"

#include <cstdint>
#include <memory>
#include <span>

#include "failure_lines/failure_line.h"

namespace rlx::native_outputs {
namespace {

// The report unit and its steps, as the program places its report file's failures.
constexpr uint16_t kReportUnit = 0x1500;
constexpr uint16_t kOpening = 0x0010, kWriting = 0x0030, kClosing = 0x0040;
// What the report channel holds before it writes: one DOS write's worth.
constexpr size_t kChannelBlock = 4096;

void Check(host::FileError error, uint16_t step) {
  if (error == host::FileError::None) return;
  throw OutputFailure(failure_lines::FailureLine(failure_lines::FailureOfHostError(error), {kReportUnit, step}));
}

void Write(host::HostFile& file, std::string_view bytes, uint16_t step) {
  Check(file.Write(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())), step);
}

}  // namespace

void WriteOutputFile(host::FileSystem& folder, const std::string& hostName, std::string_view text, Blocks blocks) {
  std::unique_ptr<host::HostFile> file;
  Check(folder.CreateReplace(hostName, file), kOpening);
  const size_t whole = blocks == Blocks::InOneWrite ? text.size() : text.size() / kChannelBlock * kChannelBlock;
  if (blocks == Blocks::InOneWrite) {
    Write(*file, text, kWriting);
  } else {
    // The channel writes nothing when it holds nothing.
    for (size_t at = 0; at < whole; at += kChannelBlock) Write(*file, text.substr(at, kChannelBlock), kWriting);
    if (whole < text.size()) Write(*file, text.substr(whole), kClosing);
  }
  Check(file->Commit(), kClosing);
}

}  // namespace rlx::native_outputs
