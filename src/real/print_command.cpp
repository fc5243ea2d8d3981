#include "real/print_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <utility>

#include "real/subprocess.h"

namespace rlx::real {
namespace {

class CommandJob : public host::PrintJob {
 public:
  CommandJob(std::vector<std::string> command, std::function<bool()> stopRequested, std::chrono::milliseconds timeLimit)
      : command_(std::move(command)), stopRequested_(std::move(stopRequested)), timeLimit_(timeLimit) {}

  host::PrinterStatus Write(std::span<const uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return host::PrinterStatus::Ok;
  }

  host::PrinterStatus Finish() override {
    ProgramOptions options;
    options.input = bytes_;
    options.stopRequested = stopRequested_;
    options.timeLimit = timeLimit_;
    const ProgramRun run = RunProgram(command_, options);
    if (run.end == ProgramRun::End::TimedOut) return host::PrinterStatus::NotReady;
    return run.Succeeded() ? host::PrinterStatus::Ok : host::PrinterStatus::IoError;
  }

 private:
  std::vector<std::string> command_;
  std::function<bool()> stopRequested_;
  std::chrono::milliseconds timeLimit_;
  std::vector<uint8_t> bytes_;
};

bool RunnableFile(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool CommandCanRun(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return RunnableFile(program);
  // execvp's own search path when PATH is unset.
  const char* path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "/bin:/usr/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    if (RunnableFile((directory.empty() ? std::string(".") : directory) + "/" + program)) return true;
  }
  return false;
}

std::unique_ptr<host::PrintJob> StartCommandJob(std::vector<std::string> command, std::function<bool()> stopRequested,
                                                std::chrono::milliseconds timeLimit) {
  return std::make_unique<CommandJob>(std::move(command), std::move(stopRequested), timeLimit);
}

}  // namespace rlx::real
