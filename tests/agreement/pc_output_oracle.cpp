#include "pc_output_oracle.h"

#include <span>

#include "program/report.h"
#include "channels/channels.h"

namespace rlx::agreement {

void WriteBesideDos(program::Program& program, host::FileSystem& disk, const std::string& hostName,
                    const std::string& text) {
  auto check = [](host::FileError error) {
    if (error != host::FileError::None) throw channels::RuntimeFailure(channels::FailureOfHostFileError(error));
  };
  auto at = [&program](uint16_t step) { program.location = {program::unit::kReport, step}; };
  std::unique_ptr<host::HostFile> file;
  at(program::report_step::kNotice);
  check(disk.CreateReplace(hostName, file));
  at(program::report_step::kRows);
  check(file->Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
  at(program::report_step::kEnd);
  check(file->Commit());
}

}  // namespace rlx::agreement
