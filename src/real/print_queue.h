#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/printer.h"

namespace rlx::real {

// The system print queue, through the CUPS commands (`lpstat`, `lpoptions`, `lp`, `cancel`). They
// run with LC_ALL=C, so their output is the same in every locale, without a shell, each with a
// time limit, and they are ended at once when the run is asked to end.
//
// The destination is the one `lpstat -d` names, which takes LPDEST, PRINTER, the user's default
// and the scheduler's default in that order, as `lp` itself does. Its state becomes the
// printer's: no destination (or a named one that does not exist) Unavailable, a scheduler that
// does not answer NotReady, a queue not accepting jobs WriteFault, a printer whose state reasons
// say media empty or needed OutOfPaper. A stopped or paused queue that accepts jobs takes the job
// and holds it.
class PrintQueue {
 public:
  struct Destination {
    host::PrinterStatus status = host::PrinterStatus::Unavailable;
    std::string name;  // with Ok
    bool raw = false;  // a queue without a driver: it gets the printer's bytes as they are
  };

  explicit PrintQueue(std::function<bool()> stopRequested) : stopRequested_(std::move(stopRequested)) {}

  // The default destination and its state; with a name, that destination's state.
  Destination Find(const std::string& name = {}) const;

  // Hands over the whole job in one submission: a raw queue gets the bytes, any other queue the
  // text in UTF-8 as text/plain. A job the scheduler took but that then failed is cancelled.
  host::PrinterStatus Submit(const Destination& destination, std::span<const uint8_t> job) const;

  // A job that collects the bytes and submits them at Finish, after the destination is checked
  // again; null with the failure when the destination cannot take one now.
  std::unique_ptr<host::PrintJob> StartJob(host::PrinterStatus& status) const;

 private:
  std::optional<std::string> Query(std::vector<std::string> command) const;
  std::function<bool()> stopRequested_;
};

// The commands' output in the C locale, read.
namespace queue_text {
bool SchedulerRunning(std::string_view lpstatOutput);
std::optional<std::string> DefaultDestination(std::string_view lpstatOutput);
// `lpoptions -p NAME`: blank-separated name=value pairs, values quoted or escaped as a shell would.
std::map<std::string, std::string> DestinationOptions(std::string_view lpoptionsOutput);
// The state those options give (Unavailable when they are not a destination's) and whether raw.
PrintQueue::Destination Judge(const std::map<std::string, std::string>& options);
std::optional<std::string> RequestId(std::string_view lpOutput);
// The printer's bytes as UTF-8 text: code page 437 converted, the control codes a text printer
// follows (tab, line feed, form feed, carriage return) kept.
std::string Utf8Text(std::span<const uint8_t> bytes);
}  // namespace queue_text

}  // namespace rlx::real
