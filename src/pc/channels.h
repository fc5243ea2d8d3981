#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

namespace rlx::pc {

class Console;
class Dos;
class Memory;

// A failed channel, device or file operation, with its failure number ("File not found" is 53,
// "Device timeout" 24, ...). The program's failure report turns it into its message.
class RuntimeFailure : public std::exception {
 public:
  explicit RuntimeFailure(int number) : number_(number) {}
  int number() const { return number_; }
  const char* what() const noexcept override { return "runtime failure"; }

 private:
  int number_;
};

// The program's numbered file channels, over DOS handles and the console: input channels read
// bytes, output channels print text with the destination's width rules. "SCRN:" is the console
// (80 columns); "LPT1:" the printer (80 columns, CR LF after the 80th character; "Device
// unavailable" when 0040:0008 holds no port); anything else a file in the current directory,
// created or replaced, without width. Critical errors during these operations fail the operation
// at once with the matching failure number; the user is never asked to retry.
//
// Names lose the blanks that pad them. The printer channels and PrintToPrinter share one printer
// stream; the printer's line counts printable characters (a CR starts a new one). File output is
// buffered (4 KiB) and reaches the disk when the buffer fills and at CloseAll. An output channel
// whose output failed sends nothing more, and its new file never replaces the old one.
// Misuse fails too: a channel not open 52 ("Bad file number"), reading an output channel or
// printing to an input channel 54, opening a channel already open 55, a device opened for
// input 75.
class Channels {
 public:
  Channels(Memory& memory, Dos& dos, Console& console);
  ~Channels();

  // At the start of a run: keeps the INT 24h vector and Ctrl-Break state found, installs the
  // runtime's own critical-error routine and turns Ctrl-Break checking off. Restore puts both back.
  void Install();
  void Restore();

  void OpenInput(int channel, std::string_view name);
  void OpenOutput(int channel, std::string_view name);
  std::optional<uint8_t> ReadByte(int channel);  // nullopt at the file's physical end

  void Print(int channel, std::string_view item);        // a text item: preceded by a line end when it does not fit
  void PrintChars(int channel, std::string_view chars);  // character by character, no fit test
  void PrintLineEnd(int channel);
  void PrintToPrinter(std::string_view bytes);           // straight to LPT1, no channel

  // A file channel's pending output written out and its new file in place now, not only when the
  // channel closes; a failure raises, and the old file stays. Nothing to do for the devices.
  void Commit(int channel);
  void CloseAll();    // pending output written out, new files take their place; failures raise
  void AbandonAll();  // an abnormal end: closes everything, new files never replace old ones

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rlx::pc
