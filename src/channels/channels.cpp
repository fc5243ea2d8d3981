#include "channels/channels.h"

#include <cctype>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/bios_data.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/host_errors.h"
#include "channels/failures.h"
#include "pc/memory.h"

namespace rlx::channels {

using pc::Console;
using pc::CriticalAction;
using pc::CriticalCode;
using pc::CriticalError;
using pc::Dos;
using pc::DosResult;
using pc::FarPtr;
using pc::Memory;
namespace bios = pc::bios;
namespace doserr = pc::doserr;

namespace {

constexpr int kLineWidth = 80;
constexpr size_t kBufferSize = 4096;
constexpr uint8_t kWriteAccess = 1;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;

int CriticalFailure(const CriticalError& error) {
  switch (error.code) {
    case CriticalCode::WriteProtect: return failure::kPermissionDenied;
    case CriticalCode::UnknownUnit: return failure::kDeviceUnavailable;
    case CriticalCode::DriveNotReady: return error.characterDevice ? failure::kDeviceTimeout : failure::kDiskNotReady;
    case CriticalCode::DataError:
    case CriticalCode::SeekError:
    case CriticalCode::UnknownMedia:
    case CriticalCode::SectorNotFound: return failure::kDiskMediaError;
    case CriticalCode::OutOfPaper: return failure::kOutOfPaper;
    case CriticalCode::WriteFault: return failure::kDeviceFault;
    case CriticalCode::SharingViolation:
    case CriticalCode::LockViolation: return failure::kPermissionDenied;
    default: return failure::kDeviceIoError;
  }
}

int DosFailure(uint16_t code) {
  switch (code) {
    case doserr::kFileNotFound: return failure::kFileNotFound;
    case doserr::kPathNotFound: return failure::kPathNotFound;
    case doserr::kTooManyFiles: return failure::kTooManyFiles;
    case doserr::kAccessDenied: return failure::kPathFileAccessError;
    case doserr::kDiskFull: return failure::kDiskFull;
    default: return failure::kDeviceIoError;
  }
}

}  // namespace

int FailureOfHostFileError(host::FileError error) {
  if (const std::optional<CriticalCode> code = pc::CriticalCodeOf(error)) return CriticalFailure(CriticalError{*code});
  return DosFailure(pc::DosErrorOf(error));
}

namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The blanks that pad a name are not part of it.
std::string_view WithoutTrailingBlanks(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

enum class Destination { File, Screen, Printer };

struct Channel {
  std::unique_ptr<Channels::InputFile> input;  // input channels only
  Destination destination = Destination::File;
  uint16_t handle = 0;          // files only; the printer's handle is shared
  std::vector<uint8_t> buffer;  // output: bytes not yet written
  bool failed = false;          // output: a failure was raised; nothing more goes out
};

}  // namespace

struct Channels::Impl {
  Impl(Memory& m, Dos& d, Console& c) : memory(m), dos(d), console(c) {}

  Memory& memory;
  Dos& dos;
  Console& console;
  std::map<int, Channel> channels;

  // One printer stream for the printer channels and the direct printer output.
  std::optional<uint16_t> printerHandle;
  bool printerFailed = false;
  int printerColumn = 0;  // printable characters on the printer's current line

  std::optional<CriticalError> critical;  // recorded by our INT 24h routine during a call
  std::optional<FarPtr> routine;
  bool installed = false;
  FarPtr savedVector;
  bool savedBreakCheck = true;

  template <typename Call>
  DosResult Guarded(Call call) {
    critical.reset();
    const DosResult result = call();
    if (!result.carry) critical.reset();
    return result;
  }

  // The failure of a call that came back with the carry flag: the critical error our routine
  // noted during it, else the DOS error.
  int FailureNumber(const DosResult& result) {
    const int number = critical ? CriticalFailure(*critical) : DosFailure(result.ax);
    critical.reset();
    return number;
  }

  [[noreturn]] void Raise(const DosResult& result) { throw RuntimeFailure(FailureNumber(result)); }

  void Close(uint16_t handle, std::optional<RuntimeFailure>& first) {
    const DosResult result = Guarded([&] { return dos.Close(handle); });
    if (result.carry) {
      const RuntimeFailure failed(FailureNumber(result));
      if (!first) first = failed;
    }
  }

  Channel& Find(int number) {
    const auto found = channels.find(number);
    if (found == channels.end()) throw RuntimeFailure(failure::kBadFileNumber);
    return found->second;
  }

  Channel& Output(int number) {
    Channel& channel = Find(number);
    if (channel.input) throw RuntimeFailure(failure::kBadFileMode);
    return channel;
  }

  void CheckNotOpen(int number) {
    if (channels.count(number) != 0) throw RuntimeFailure(failure::kFileAlreadyOpen);
  }

  void OpenPrinter() {
    if (memory.Read16(bios::kDataSegment, bios::kPrinterPort1) == 0) throw RuntimeFailure(failure::kDeviceUnavailable);
    if (printerHandle) return;
    const DosResult result = Guarded([&] { return dos.Open("LPT1", kWriteAccess); });
    if (result.carry) Raise(result);
    printerHandle = result.ax;
    printerFailed = false;
    printerColumn = 0;
  }

  // Writes all the bytes or raises; a disk file that takes fewer is full.
  void WriteHandle(uint16_t handle, std::span<const uint8_t> bytes, bool disk) {
    if (bytes.empty()) return;
    const DosResult result = Guarded([&] { return dos.Write(handle, bytes); });
    if (result.carry) Raise(result);
    if (result.ax < bytes.size()) throw RuntimeFailure(disk ? failure::kDiskFull : failure::kDeviceIoError);
  }

  void ToPrinter(std::span<const uint8_t> bytes) {
    if (printerFailed) return;
    try {
      WriteHandle(*printerHandle, bytes, false);
    } catch (const RuntimeFailure&) {
      printerFailed = true;
      throw;
    }
  }

  void Flush(Channel& channel) {
    if (channel.failed || channel.buffer.empty()) return;
    std::vector<uint8_t> pending;
    pending.swap(channel.buffer);
    try {
      WriteHandle(channel.handle, pending, true);
    } catch (const RuntimeFailure&) {
      channel.failed = true;
      throw;
    }
  }

  void ToFile(Channel& channel, std::span<const uint8_t> bytes) {
    if (channel.failed) return;
    channel.buffer.insert(channel.buffer.end(), bytes.begin(), bytes.end());
    if (channel.buffer.size() >= kBufferSize) Flush(channel);
  }

  // The printer takes CR LF as soon as the 80th printable character of a line has gone out.
  void PrinterChars(std::string_view chars) {
    std::vector<uint8_t> out;
    for (const char c : chars) {
      const auto byte = static_cast<uint8_t>(c);
      out.push_back(byte);
      if (byte == kCarriageReturn) {
        printerColumn = 0;
      } else if (byte >= ' ' && ++printerColumn >= kLineWidth) {
        out.push_back(kCarriageReturn);
        out.push_back(kLineFeed);
        printerColumn = 0;
      }
    }
    ToPrinter(out);
  }

  void PrinterLineEnd() {
    static constexpr uint8_t kLineEnd[] = {kCarriageReturn, kLineFeed};
    printerColumn = 0;
    ToPrinter(kLineEnd);
  }

  void LineEnd(Channel& channel) {
    static constexpr uint8_t kLineEnd[] = {kCarriageReturn, kLineFeed};
    switch (channel.destination) {
      case Destination::Screen: console.LineEnd(); break;
      case Destination::Printer: PrinterLineEnd(); break;
      case Destination::File: ToFile(channel, kLineEnd); break;
    }
  }

  void Chars(Channel& channel, std::string_view chars) {
    switch (channel.destination) {
      case Destination::Screen: console.Write(chars); break;
      case Destination::Printer: PrinterChars(chars); break;
      case Destination::File: ToFile(channel, Bytes(chars)); break;
    }
  }

  // How many characters the current line of a width-limited destination holds.
  int Used(const Channel& channel) const {
    if (channel.destination == Destination::Screen) return console.column() - 1;
    return printerColumn;
  }
};

Channels::Channels(Memory& memory, Dos& dos, Console& console) : impl_(std::make_unique<Impl>(memory, dos, console)) {}

Channels::~Channels() = default;

void Channels::Install() {
  Impl& s = *impl_;
  if (s.installed) return;
  s.savedVector = s.dos.GetVector(bios::kCriticalErrorVector);
  s.savedBreakCheck = s.dos.GetBreakCheck();
  if (!s.routine) {
    // The runtime's handler: note the error and let the DOS call fail, never ask to retry.
    s.routine = s.dos.InstallRoutine([&s](const CriticalError& error) {
      s.critical = error;
      return CriticalAction::Fail;
    });
  }
  s.dos.SetVector(bios::kCriticalErrorVector, *s.routine);
  s.dos.SetBreakCheck(false);
  s.installed = true;
}

void Channels::Restore() {
  Impl& s = *impl_;
  if (!s.installed) return;
  s.dos.SetVector(bios::kCriticalErrorVector, s.savedVector);
  s.dos.SetBreakCheck(s.savedBreakCheck);
  s.installed = false;
}

void Channels::OpenInput(int channel, std::string_view name) {
  Impl& s = *impl_;
  s.CheckNotOpen(channel);
  name = WithoutTrailingBlanks(name);
  if (SameName(name, kScreenDevice) || SameName(name, kPrinterDevice)) throw RuntimeFailure(failure::kPathFileAccessError);
  const DosResult result = s.Guarded([&] { return s.dos.Open(name, 0); });
  if (result.carry) s.Raise(result);
  Channel opened;
  opened.input.reset(new InputFile(s, result.ax));
  opened.handle = result.ax;
  s.channels.emplace(channel, std::move(opened));
}

void Channels::OpenOutput(int channel, std::string_view name) {
  Impl& s = *impl_;
  s.CheckNotOpen(channel);
  name = WithoutTrailingBlanks(name);
  Channel opened;
  if (SameName(name, kScreenDevice)) {
    opened.destination = Destination::Screen;
  } else if (SameName(name, kPrinterDevice)) {
    s.OpenPrinter();
    opened.destination = Destination::Printer;
  } else {
    const DosResult result = s.Guarded([&] { return s.dos.Create(name); });
    if (result.carry) s.Raise(result);
    opened.handle = result.ax;
  }
  s.channels.emplace(channel, std::move(opened));
}

Channels::InputFile& Channels::Input(int channel) {
  Channel& c = impl_->Find(channel);
  if (!c.input) throw RuntimeFailure(failure::kBadFileMode);
  return *c.input;
}

void Channels::InputFile::ReadBlock() {
  block_.resize(kBlockSize);
  position_ = filled_ = 0;
  const DosResult result = owner_.Guarded([&] { return owner_.dos.Read(handle_, block_); });
  if (result.carry) owner_.Raise(result);
  filled_ = result.ax;
  ended_ = filled_ == 0;
}

void Channels::Print(int channel, std::string_view item) {
  Impl& s = *impl_;
  Channel& c = s.Output(channel);
  if (c.destination != Destination::File) {
    const int used = s.Used(c);
    if (used > 0 && used + static_cast<int>(item.size()) > kLineWidth) s.LineEnd(c);
  }
  s.Chars(c, item);
}

void Channels::PrintChars(int channel, std::string_view chars) {
  Impl& s = *impl_;
  s.Chars(s.Output(channel), chars);
}

void Channels::PrintLineEnd(int channel) {
  Impl& s = *impl_;
  s.LineEnd(s.Output(channel));
}

void Channels::PrintToPrinter(std::string_view bytes) {
  Impl& s = *impl_;
  s.OpenPrinter();
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte == kCarriageReturn) s.printerColumn = 0;
    else if (byte >= ' ') ++s.printerColumn;
  }
  s.ToPrinter(Bytes(bytes));
}

void Channels::Commit(int channel) {
  Impl& s = *impl_;
  Channel& c = s.Output(channel);
  if (c.destination != Destination::File || c.failed) return;
  s.Flush(c);
  const DosResult result = s.Guarded([&] { return s.dos.Commit(c.handle); });
  if (result.carry) {
    c.failed = true;
    s.Raise(result);
  }
}

// Every channel is closed even when one fails; the first failure is raised afterwards. A file
// whose output could not be written completely never replaces the file it was to replace.
void Channels::CloseAll() {
  Impl& s = *impl_;
  std::optional<RuntimeFailure> first;
  bool discard = false;
  for (auto& [number, channel] : s.channels) {
    if (channel.input || channel.destination != Destination::File) continue;
    try {
      s.Flush(channel);
    } catch (const RuntimeFailure& failed) {
      if (!first) first = failed;
    }
  }
  for (auto& [number, channel] : s.channels) {
    if (channel.destination != Destination::File) continue;
    if (channel.failed) discard = true;
    else s.Close(channel.handle, first);
  }
  if (s.printerHandle) {
    if (s.printerFailed) discard = true;
    else s.Close(*s.printerHandle, first);
  }
  if (discard) s.dos.DiscardAll();
  s.channels.clear();
  s.printerHandle.reset();
  s.printerFailed = false;
  s.printerColumn = 0;
  if (first) throw *first;
}

void Channels::AbandonAll() {
  Impl& s = *impl_;
  s.channels.clear();
  s.printerHandle.reset();
  s.printerFailed = false;
  s.printerColumn = 0;
  s.dos.DiscardAll();
}

}  // namespace rlx::channels
