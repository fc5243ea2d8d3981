#pragma once
#include <memory>
#include <optional>

#include "host/display.h"
#include "host/key_source.h"
#include "host/printer.h"
#include "host/speaker.h"

namespace rlx::batch {

// The PC of a batch run: nothing is shown, the speaker is silent, there is no printer, and a
// key is always there, so a wait of the program ends at once.
class EverReadyKeys : public host::KeySource {
 public:
  std::optional<host::KeyEvent> NextKey(int) override { return host::KeyEvent::Named(host::Key::Enter); }
};
class NoDisplay : public host::Display {
 public:
  void Show(const host::ScreenView&) override {}
};
class SilentSpeaker : public host::Speaker {
 public:
  void StartTone(int) override {}
  void Stop() override {}
};
class NoPrinter : public host::Printer {
 public:
  bool Present() override { return false; }
  std::unique_ptr<host::PrintJob> StartJob(host::PrinterStatus& status) override {
    status = host::PrinterStatus::NotReady;
    return nullptr;
  }
};

}  // namespace rlx::batch
