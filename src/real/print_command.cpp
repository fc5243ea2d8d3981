#include "real/print_command.h"

#include <utility>

#include "real/subprocess.h"

namespace rlx::host {
namespace {

class CommandJob : public PrintJob {
 public:
  CommandJob(std::vector<std::string> command, std::function<bool()> stopRequested)
      : command_(std::move(command)), stopRequested_(std::move(stopRequested)) {}

  PrinterStatus Write(std::span<const uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return PrinterStatus::Ok;
  }

  PrinterStatus Finish() override {
    ProgramOptions options;
    options.input = bytes_;
    options.stopRequested = stopRequested_;
    return RunProgram(command_, options).Succeeded() ? PrinterStatus::Ok : PrinterStatus::IoError;
  }

 private:
  std::vector<std::string> command_;
  std::function<bool()> stopRequested_;
  std::vector<uint8_t> bytes_;
};

}  // namespace

std::unique_ptr<PrintJob> StartCommandJob(std::vector<std::string> command, std::function<bool()> stopRequested) {
  return std::make_unique<CommandJob>(std::move(command), std::move(stopRequested));
}

}  // namespace rlx::host
