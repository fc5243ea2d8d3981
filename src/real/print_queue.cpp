#include "real/print_queue.h"

#include <chrono>
#include <sstream>
#include <utility>
#include <vector>

#include "host/cp437.h"
#include "real/print_command.h"
#include "real/subprocess.h"

namespace rlx::real {
namespace {

using namespace std::chrono_literals;

// A question to the scheduler is answered at once when it is there; a job may have far to go.
constexpr std::chrono::milliseconds kQueryTimeLimit = 10s;
constexpr std::chrono::milliseconds kSubmitTimeLimit = kPrintCommandTimeLimit;  // a job, however it goes
constexpr std::string_view kRawModel = "Local Raw Printer";  // what the scheduler calls a queue without a driver

ProgramOptions CommandOptions(const std::function<bool()>& stopRequested, std::chrono::milliseconds limit) {
  ProgramOptions options;
  options.timeLimit = limit;
  options.stopRequested = stopRequested;
  options.setEnvironment = {"LC_ALL=C"};
  options.removeEnvironment = {"LANGUAGE"};
  return options;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool MeansNoPaper(std::string_view reason) {
  for (const std::string_view base : {"media-empty", "media-needed"}) {
    if (reason.substr(0, base.size()) != base) continue;
    const std::string_view suffix = reason.substr(base.size());
    if (suffix.empty() || suffix == "-error" || suffix == "-warning") return true;
  }
  return false;
}

class QueueJob : public host::PrintJob {
 public:
  QueueJob(const PrintQueue& queue, std::string destination) : queue_(queue), destination_(std::move(destination)) {}

  // Nothing reaches the scheduler before Finish, so an unfinished job leaves nothing behind.
  host::PrinterStatus Write(std::span<const uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return host::PrinterStatus::Ok;
  }

  host::PrinterStatus Finish() override {
    const PrintQueue::Destination destination = queue_.Find(destination_);
    if (destination.status != host::PrinterStatus::Ok) return destination.status;
    return queue_.Submit(destination, bytes_);
  }

 private:
  PrintQueue queue_;
  std::string destination_;
  std::vector<uint8_t> bytes_;
};

}  // namespace

namespace queue_text {

bool SchedulerRunning(std::string_view lpstatOutput) {
  for (const std::string_view line : Lines(lpstatOutput)) {
    if (line == "scheduler is running") return true;
  }
  return false;
}

std::optional<std::string> DefaultDestination(std::string_view lpstatOutput) {
  constexpr std::string_view kLead = "system default destination: ";
  for (const std::string_view line : Lines(lpstatOutput)) {
    if (line.substr(0, kLead.size()) == kLead && line.size() > kLead.size()) {
      return std::string(line.substr(kLead.size()));
    }
  }
  return std::nullopt;
}

std::map<std::string, std::string> DestinationOptions(std::string_view text) {
  std::map<std::string, std::string> options;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
    if (at == text.size()) break;
    std::string word;
    char quote = 0;
    for (; at < text.size(); ++at) {
      const char c = text[at];
      if (quote != 0) {
        if (c == quote) {
          quote = 0;
        } else if (c == '\\' && quote == '"' && at + 1 < text.size()) {
          word += text[++at];
        } else {
          word += c;
        }
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '\\' && at + 1 < text.size()) {
        word += text[++at];
      } else if (c == ' ' || c == '\t' || c == '\n') {
        break;
      } else {
        word += c;
      }
    }
    const size_t equals = word.find('=');
    if (equals == std::string::npos) {
      options[word] = "";
    } else {
      options[word.substr(0, equals)] = word.substr(equals + 1);
    }
  }
  return options;
}

PrintQueue::Destination Judge(const std::map<std::string, std::string>& options) {
  PrintQueue::Destination destination;
  const auto accepting = options.find("printer-is-accepting-jobs");
  if (accepting == options.end() || options.count("printer-state") == 0) return destination;
  const auto model = options.find("printer-make-and-model");
  destination.raw = model != options.end() && model->second == kRawModel;
  if (accepting->second != "true") {
    destination.status = host::PrinterStatus::WriteFault;
    return destination;
  }
  destination.status = host::PrinterStatus::Ok;
  if (const auto reasons = options.find("printer-state-reasons"); reasons != options.end()) {
    std::istringstream list(reasons->second);
    for (std::string reason; std::getline(list, reason, ',');) {
      if (MeansNoPaper(reason)) destination.status = host::PrinterStatus::OutOfPaper;
    }
  }
  return destination;
}

std::optional<std::string> RequestId(std::string_view lpOutput) {
  constexpr std::string_view kLead = "request id is ";
  const size_t at = lpOutput.find(kLead);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = lpOutput.substr(at + kLead.size());
  rest = rest.substr(0, rest.find_first_of(" \n"));
  if (rest.empty()) return std::nullopt;
  return std::string(rest);
}

std::string Utf8Text(std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const uint8_t byte : bytes) {
    if (byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r') {
      text += static_cast<char>(byte);
    } else {
      text += host::Cp437GlyphUtf8(byte);
    }
  }
  return text;
}

}  // namespace queue_text

std::optional<std::string> PrintQueue::Query(std::vector<std::string> command) const {
  ProgramRun run = RunProgram(command, CommandOptions(stopRequested_, kQueryTimeLimit));
  if (!run.Succeeded()) return std::nullopt;
  return std::move(run.output);
}

PrintQueue::Destination PrintQueue::Find(const std::string& name) const {
  Destination destination;
  std::vector<std::string> ask = {"lpstat", "-r"};
  if (name.empty()) ask.push_back("-d");
  const std::optional<std::string> scheduler = Query(ask);
  if (!scheduler || !queue_text::SchedulerRunning(*scheduler)) {
    destination.status = host::PrinterStatus::NotReady;
    return destination;
  }
  std::string chosen = name;
  if (chosen.empty()) {
    const std::optional<std::string> found = queue_text::DefaultDestination(*scheduler);
    if (!found) return destination;  // Unavailable
    chosen = *found;
  }
  const std::optional<std::string> options = Query({"lpoptions", "-p", chosen});
  if (!options) {
    destination.status = host::PrinterStatus::NotReady;
    return destination;
  }
  destination = queue_text::Judge(queue_text::DestinationOptions(*options));
  destination.name = chosen;
  return destination;
}

host::PrinterStatus PrintQueue::Submit(const Destination& destination, std::span<const uint8_t> job) const {
  const std::string text = destination.raw ? std::string() : queue_text::Utf8Text(job);
  ProgramOptions options = CommandOptions(stopRequested_, kSubmitTimeLimit);
  options.input = destination.raw ? job : std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  const ProgramRun run = RunProgram(
      {"lp", "-d", destination.name, "-o", destination.raw ? "raw" : "document-format=text/plain"}, options);
  if (run.Succeeded()) return host::PrinterStatus::Ok;

  // The job whole or not at all: what the scheduler already took goes again, even when the run
  // is ending (the cancel has its own time limit).
  if (const std::optional<std::string> id = queue_text::RequestId(run.output)) {
    RunProgram({"cancel", *id}, CommandOptions({}, kQueryTimeLimit));
  }
  if (run.end == ProgramRun::End::TimedOut) return host::PrinterStatus::NotReady;
  if (run.end == ProgramRun::End::Stopped) return host::PrinterStatus::IoError;
  const Destination now = Find(destination.name);
  return now.status != host::PrinterStatus::Ok ? now.status : host::PrinterStatus::IoError;
}

std::unique_ptr<host::PrintJob> PrintQueue::StartJob(host::PrinterStatus& status) const {
  const Destination destination = Find();
  status = destination.status;
  if (status != host::PrinterStatus::Ok) return nullptr;
  return std::make_unique<QueueJob>(*this, destination.name);
}

}  // namespace rlx::real
