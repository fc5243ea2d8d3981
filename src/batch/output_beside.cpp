#include "batch/output_beside.h"

#include "evaluator/report.h"
#include "runtime/channels.h"

namespace rlx::batch {
namespace {

void At(evaluator::Program& program, uint16_t step) { program.location = {evaluator::unit::kReport, step}; }

}  // namespace

void WriteThroughDos(evaluator::Program& program, const std::string& text, const std::string& extension) {
  runtime::Channels& channels = program.channels;
  At(program, evaluator::report_step::kNotice);
  channels.OpenOutput(evaluator::kReportChannel, program.baseName + extension);
  At(program, evaluator::report_step::kRows);
  // In pieces no larger than one DOS write can carry (its byte count has 16 bits).
  constexpr size_t kPiece = 4096;
  for (size_t at = 0; at < text.size(); at += kPiece) {
    channels.Print(evaluator::kReportChannel, std::string_view(text).substr(at, kPiece));
  }
  At(program, evaluator::report_step::kEnd);
  channels.CloseAll();
}

}  // namespace rlx::batch
