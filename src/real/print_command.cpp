#include "real/print_command.h"

#include <utility>

#include "real/subprocess.h"

namespace rlx::real {
namespace {

class CommandJob : public host::PrintJob {
 public:
  CommandJob(std::vector<std::string> command, std::function<bool()> stopRequested)
      : command_(std::move(command)), stopRequested_(std::move(stopRequested)) {}

  host::PrinterStatus Write(std::span<const uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return host::PrinterStatus::Ok;
  }

  host::PrinterStatus Finish() override {
    ProgramOptions options;
    options.input = bytes_;
    options.stopRequested = stopRequested_;
    return RunProgram(command_, options).Succeeded() ? host::PrinterStatus::Ok : host::PrinterStatus::IoError;
  }

 private:
  std::vector<std::string> command_;
  std::function<bool()> stopRequested_;
  std::vector<uint8_t> bytes_;
};

}  // namespace

std::unique_ptr<host::PrintJob> StartCommandJob(std::vector<std::string> command, std::function<bool()> stopRequested) {
  return std::make_unique<CommandJob>(std::move(command), std::move(stopRequested));
}

}  // namespace rlx::real
