#pragma once
#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"

namespace rlx::pc {
class Console;
class Dos;
class Memory;
}  // namespace rlx::pc

namespace rlx::channels {

// A failed channel, device, file, text or array operation, with its failure number, one of the
// failure table's (channels/failures.h). The program's failure report turns it into its message.
class RuntimeFailure : public std::exception {
 public:
  explicit RuntimeFailure(int number) : number_(number) {}
  int number() const { return number_; }
  const char* what() const noexcept override { return "runtime failure"; }

 private:
  int number_;
};

// The failure a disk file's host error raises, as it would through a channel: for a file the
// program's front end writes beside the DOS (a name DOS cannot hold), in the same words.
int FailureOfHostFileError(host::FileError error);

// The device names a channel opens on the console and on the printer.
inline constexpr std::string_view kScreenDevice = "SCRN:";
inline constexpr std::string_view kPrinterDevice = "LPT1:";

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
// Misuse fails too: a channel not open with "Bad file number", reading an output channel or
// printing to an input channel with "Bad file mode", opening a channel already open with "File
// already open", a device opened for input with "Path/File access error".
class Channels {
 public:
  Channels(pc::Memory& memory, pc::Dos& dos, pc::Console& console);
  ~Channels();

  // At the start of a run: keeps the INT 24h vector and Ctrl-Break state found, installs the
  // runtime's own critical-error routine and turns Ctrl-Break checking off. Restore puts both back.
  void Install();
  void Restore();

  void OpenInput(int channel, std::string_view name);
  void OpenOutput(int channel, std::string_view name);

  class InputFile;
  InputFile& Input(int channel);  // the file of an open input channel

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

// What an input channel has of its file: the file is read through DOS in blocks of kBlockSize
// bytes into one buffer, reused for every block, and its reader builds each text line in a
// string reused from line to line. Whatever the reader knows between two lines lives here, so a
// channel opened anew starts afresh; it lives until the channel is closed.
class Channels::InputFile {
 public:
  static constexpr size_t kBlockSize = 0x8000;

  // The bytes read and not yet taken, reading the next block first when none are left: empty
  // only at the file's physical end. A failed read raises the failure of the channel.
  std::span<const uint8_t> Buffered() {
    if (position_ == filled_ && !ended_) ReadBlock();
    return {block_.data() + position_, filled_ - position_};
  }
  void Take(size_t count) { position_ += std::min(count, filled_ - position_); }  // of Buffered
  std::string& line() { return line_; }

 private:
  friend class Channels;
  InputFile(Impl& owner, uint16_t handle) : owner_(owner), handle_(handle) {}
  void ReadBlock();

  Impl& owner_;
  uint16_t handle_;
  std::vector<uint8_t> block_;
  size_t filled_ = 0;    // how much of block_ holds the file
  size_t position_ = 0;  // the next byte not taken
  bool ended_ = false;   // the physical end has been read
  std::string line_;
};

}  // namespace rlx::channels
