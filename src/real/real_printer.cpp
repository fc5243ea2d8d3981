#include "real/real_printer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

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
  switch (setup_.kind) {
    case PrinterSetup::Kind::None:
      status = host::PrinterStatus::Unavailable;
      return nullptr;
    case PrinterSetup::Kind::Command:
      status = host::PrinterStatus::Ok;
      return StartCommandJob(setup_.command, endRequested_);
    case PrinterSetup::Kind::Device:
      return StartDeviceJob(setup_.device, status);
    case PrinterSetup::Kind::Queue:
      return PrintQueue(endRequested_).StartJob(status);
  }
  status = host::PrinterStatus::IoError;
  return nullptr;
}

}  // namespace rlx::real
