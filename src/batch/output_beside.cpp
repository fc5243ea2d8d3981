#include "batch/output_beside.h"

#include "program/report.h"
#include "channels/channels.h"

namespace rlx::batch {
namespace {

void At(program::Program& program, uint16_t step) { program.location = {program::unit::kReport, step}; }

}  // namespace

void WriteThroughDos(program::Program& program, const std::string& text, const std::string& extension) {
  channels::Channels& channels = program.channels;
  At(program, program::report_step::kNotice);
  channels.OpenOutput(program::kReportChannel, program.baseName + extension);
  At(program, program::report_step::kRows);
  // In pieces no larger than one DOS write can carry (its byte count has 16 bits).
  constexpr size_t kPiece = 4096;
  for (size_t at = 0; at < text.size(); at += kPiece) {
    channels.Print(program::kReportChannel, std::string_view(text).substr(at, kPiece));
  }
  At(program, program::report_step::kEnd);
  channels.CloseAll();
}

}  // namespace rlx::batch
