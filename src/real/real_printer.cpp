#include "real/real_printer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <utility>

#include "host/host_shutdown.h"
#include "real/print_command.h"
#include "real/print_queue.h"
#include "real/printer_device.h"
#include "real/subprocess.h"

namespace rlx::real {
namespace {

std::vector<std::string> SplitWords(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A job of a run that may be asked to end while the printer takes its time: once it is, the run
// ends there, with the screen as it was, instead of reporting a printer failure that did not
// happen (the command or query was ended, not failed).
class EndingJob : public host::PrintJob {
 public:
  EndingJob(std::unique_ptr<host::PrintJob> job, std::function<bool()> endRequested)
      : job_(std::move(job)), endRequested_(std::move(endRequested)) {}
  host::PrinterStatus Write(std::span<const uint8_t> bytes) override { return Checked(job_->Write(bytes)); }
  host::PrinterStatus Finish() override { return Checked(job_->Finish()); }

 private:
  host::PrinterStatus Checked(host::PrinterStatus status) const {
    if (endRequested_ && endRequested_()) throw host::HostShutdown();
    return status;
  }
  std::unique_ptr<host::PrintJob> job_;
  std::function<bool()> endRequested_;
};

}  // namespace

PrinterSetup FindPrinter() {
  PrinterSetup setup;
  if (const char* configured = std::getenv("RLX_PRINTER_COMMAND")) {
    auto words = SplitWords(configured);
    if (words.empty()) return setup;  // set but blank: no printer, whatever the host has
    setup.kind = PrinterSetup::Kind::Command;
    setup.command = std::move(words);
    return setup;
  }
  for (const char* device : {"/dev/usb/lp0", "/dev/lp0"}) {
    struct stat info{};
    if (stat(device, &info) == 0 && S_ISCHR(info.st_mode) && access(device, W_OK) == 0) {
      setup.kind = PrinterSetup::Kind::Device;
      setup.device = device;
      return setup;
    }
  }
  if (OnPath("lp") && OnPath("lpstat")) setup.kind = PrinterSetup::Kind::Queue;
  return setup;
}

std::unique_ptr<host::PrintJob> RealPrinter::StartJob(host::PrinterStatus& status) {
  std::unique_ptr<host::PrintJob> job = StartJobOf(setup_, status);
  if (endRequested_ && endRequested_()) throw host::HostShutdown();
  return job ? std::make_unique<EndingJob>(std::move(job), endRequested_) : nullptr;
}

std::unique_ptr<host::PrintJob> RealPrinter::StartJobOf(const PrinterSetup& setup, host::PrinterStatus& status) const {
  switch (setup.kind) {
    case PrinterSetup::Kind::None:
      status = host::PrinterStatus::Unavailable;
      return nullptr;
    case PrinterSetup::Kind::Command:
      // A command that cannot run is a printer that is not ready, told before the report goes.
      status = CommandCanRun(setup.command.front()) ? host::PrinterStatus::Ok : host::PrinterStatus::NotReady;
      return status == host::PrinterStatus::Ok ? StartCommandJob(setup.command, endRequested_) : nullptr;
    case PrinterSetup::Kind::Device:
      return StartDeviceJob(setup.device, status);
    case PrinterSetup::Kind::Queue:
      return PrintQueue(endRequested_).StartJob(status);
  }
  status = host::PrinterStatus::IoError;
  return nullptr;
}

}  // namespace rlx::real
