#include "pc/dos.h"

#include <algorithm>
#include <optional>

#include "pc/bios_data.h"
#include "pc/dos_directory.h"
#include "dos_names/dos_names.h"
#include "dos_names/dos_path.h"
#include "pc/find_record.h"
#include "pc/host_errors.h"
#include "dos_names/wildcard.h"

namespace rlx::pc {
namespace {

using dos_names::HasDirectoryPart;
using dos_names::IsPrinterName;
using dos_names::kMaxPathLength;
using dos_names::ShortenName;

// Routine n gets the offset 0100h + 4n, so the third one (n = 2) sits at 0108h.
// CallCriticalHandler turns the offset back into the index.
constexpr uint16_t kRoutineBase = 0x0100;
constexpr uint16_t kRoutineStride = 4;
constexpr uint8_t kIret = 0xCF;
constexpr size_t kMaxTransfer = 0xFFFF;  // CX holds the count

DosResult Carry(uint16_t code) { return DosResult{true, code}; }
DosResult Success(size_t ax = 0) { return DosResult{false, static_cast<uint16_t>(ax)}; }

int Weekday(int year, int month, int day) {  // 0 = Sunday
  static constexpr int kMonthOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so that a leap day comes last in the counted
  // year. The clamp below keeps the table index within 0 to 11.
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kMonthOffset[std::clamp(month, 1, 12) - 1] + day) % 7;
}

// Either the printer, with no file, or a disk file. A created file can only be written and an
// opened one only read.
struct OpenHandle {
  bool printer = false;
  bool created = false;
  std::unique_ptr<host::HostFile> file;
};

}  // namespace

struct Dos::Impl {
  Impl(Memory& m, host::FileSystem& f, host::Printer& p, host::Clock& c, bool in, bool out)
      : memory(m), files(f), printer(p), clock(c), stdinRedirected(in), stdoutRedirected(out) {}

  Memory& memory;
  host::FileSystem& files;
  host::Printer& printer;
  host::Clock& clock;
  bool stdinRedirected;
  bool stdoutRedirected;

  std::map<uint16_t, OpenHandle> handles;
  // Null until the first bytes are printed; shared by all printer handles, so their output joins
  // one job.
  std::unique_ptr<host::PrintJob> printJob;
  FarPtr transferAddress = kDefaultTransferAddress;
  // The position in this list is part of the address handed out, so entries are appended and not
  // removed or reordered.
  std::vector<CriticalRoutine> routines;
  DosDirectory directory{files};
  // A vector takes four bytes in segment 0, offset word first and then the segment: INT 24h is at
  // 0090h.
  FarPtr Vector(uint8_t interrupt) const {
    const auto at = static_cast<uint16_t>(interrupt * 4);
    return FarPtr{memory.Read16(0, static_cast<uint16_t>(at + 2)), memory.Read16(0, at)};
  }

  std::optional<uint16_t> FreeHandle() const {
    // The lowest free number wins, so a closed handle's number is soon given out again.
    for (uint16_t handle = kFirstFileHandle; handle <= kLastHandle; ++handle) {
      if (!handles.contains(handle)) return handle;
    }
    return std::nullopt;
  }

  bool PrinterStillOpen() const {
    return std::any_of(handles.begin(), handles.end(), [](const auto& h) { return h.second.printer; });
  }

  CriticalAction CallCriticalHandler(const CriticalError& error) {
    // The vector is read from memory at each error, so a program that stores another address there
    // changes the handler at once. An address that is not one of the installed routines counts as
    // Fail.
    const FarPtr vector = Vector(bios::kCriticalErrorVector);
    if (vector.segment == kRoutineSegment && vector.offset >= kRoutineBase &&
        (vector.offset - kRoutineBase) % kRoutineStride == 0) {
      const size_t index = (vector.offset - kRoutineBase) / kRoutineStride;
      if (index < routines.size() && routines[index]) {
        const CriticalRoutine routine = routines[index];  // the routine may install others
        return routine(error);
      }
    }
    return CriticalAction::Fail;  // nothing of ours there, and never a prompt
  }

  // ignored: what the call reports when the handler answers Ignore; nullopt when it cannot.
  DosResult Critical(const CriticalError& error, std::optional<DosResult> ignored) {
    const CriticalAction action = CallCriticalHandler(error);
    // Ignore succeeds only where the caller supplied a result for it. Any other answer fails the
    // call, and the host operation is not tried again.
    if (action == CriticalAction::Ignore && ignored) return *ignored;
    return Carry(doserr::kFailOnInt24);
  }

  DosResult HostFailure(host::FileError error, bool writing, std::optional<DosResult> ignored) {
    // Errors with a critical code go to the INT 24h handler first; the rest return directly as DOS
    // error codes.
    if (const auto code = CriticalCodeOf(error)) return Critical(CriticalError{*code, false, writing}, ignored);
    return Carry(DosErrorOf(error));
  }

  DosResult Refresh() {
    const host::FileError error = directory.Refresh();
    // Even an ignored error keeps the carry set, so callers can stop on carry without using a
    // listing that failed to refresh.
    if (error != host::FileError::None) return HostFailure(error, false, Carry(doserr::kNoMoreFiles));
    return Success();
  }

  // Goes on from state.nextEntry in the listing; fills the record at the transfer address. A
  // pattern without wildcards means the one file that name stands for; any other matches names
  // by their own base and extension, never by their alias.
  DosResult Search(SearchState state) {
    const auto end = static_cast<uint32_t>(directory.size());
    const bool labelOnly = state.attributes == attribute::kVolumeLabel;  // and there is no label
    std::optional<FoundEntry> found;
    if (!labelOnly && dos_names::IsExact(state.pattern)) {
      if (state.nextEntry == 0) {
        if (const auto index = directory.Resolve(dos_names::ExactName(state.pattern))) {
          found = directory.Found(*index, state.attributes);
          state.nextEntry = end;  // one file answers to the name: find next finds no more
        }
      }
    } else if (!labelOnly) {
      FoundEntry entry;
      if (const auto index = directory.NextMatch(state.pattern, state.attributes, state.nextEntry, entry)) {
        found = entry;
        state.nextEntry = static_cast<uint32_t>(*index + 1);
      }
    }
    if (!found) state.nextEntry = end;
    WriteSearchState(memory, transferAddress, state);
    if (!found) return Carry(doserr::kNoMoreFiles);
    WriteMatch(memory, transferAddress, *found);
    return Success();
  }

  // Open and create differ only in the host call and in what the new handle may do. Disk files
  // open for reading only: writing goes through create.
  DosResult OpenHandleFor(std::string_view name, bool creating, bool writeRequested) {
    if (name.size() > kMaxPathLength) return Carry(doserr::kPathNotFound);
    const auto handle = FreeHandle();
    if (!handle) return Carry(doserr::kTooManyFiles);
    if (IsPrinterName(name)) {
      handles[*handle] = OpenHandle{true, false, nullptr};
      return Success(*handle);
    }
    const std::string shortened = ShortenName(name);
    if (const auto refused = RefuseName(name, shortened)) return *refused;
    if (const DosResult listed = Refresh(); listed.carry) return listed;
    std::unique_ptr<host::HostFile> file;
    host::FileError error = host::FileError::None;
    if (creating) {
      if (!dos_names::IsValidShortName(shortened)) return Carry(doserr::kPathNotFound);
      error = files.CreateReplace(directory.CreationName(shortened), file);
    } else {
      const auto index = directory.Resolve(shortened);
      if (!index) return Carry(doserr::kFileNotFound);
      error = files.OpenRead(directory.HostName(*index), file);
    }
    if (error != host::FileError::None) return HostFailure(error, creating, std::nullopt);
    if (writeRequested) return Carry(doserr::kAccessDenied);
    handles[*handle] = OpenHandle{false, creating, std::move(file)};
    return Success(*handle);
  }

  // Checks shared by open and create; nullopt when the name may go to the host.
  static std::optional<DosResult> RefuseName(std::string_view name, const std::string& shortened) {
    if (name.size() > kMaxPathLength || HasDirectoryPart(name)) return Carry(doserr::kPathNotFound);
    if (shortened.empty()) return Carry(doserr::kFileNotFound);
    return std::nullopt;
  }
};

Dos::Dos(Memory& memory, host::FileSystem& files, host::Printer& printer, host::Clock& clock,
         bool stdinRedirected, bool stdoutRedirected)
    : impl_(std::make_unique<Impl>(memory, files, printer, clock, stdinRedirected, stdoutRedirected)) {
  // Takes index 0 and answers Fail, so critical errors fail the call until the program puts
  // another handler in the vector.
  SetVector(bios::kCriticalErrorVector, InstallRoutine([](const CriticalError&) { return CriticalAction::Fail; }));
}

Dos::~Dos() = default;

DosResult Dos::Open(std::string_view name, uint8_t accessMode) {
  // Modes are 0 read, 1 write and 2 both; any other value, including one with sharing bits set, is
  // refused.
  if (accessMode > 2) return Carry(doserr::kInvalidAccess);
  return impl_->OpenHandleFor(name, false, accessMode != 0);
}

DosResult Dos::Create(std::string_view name) { return impl_->OpenHandleFor(name, true, false); }

DosResult Dos::Read(uint16_t handle, std::span<uint8_t> buffer) {
  const auto found = impl_->handles.find(handle);
  if (found == impl_->handles.end()) return Carry(doserr::kInvalidHandle);
  OpenHandle& open = found->second;
  if (open.printer) return Success(0);  // the printer has nothing to read
  if (open.created) return Carry(doserr::kAccessDenied);
  size_t got = 0;
  // AX can report at most 65535 bytes, so a longer buffer is filled only in part and the caller
  // must go by the returned count. An ignored critical error reads as 0 bytes, like the end of the
  // file.
  const host::FileError error = open.file->Read(buffer.first(std::min(buffer.size(), kMaxTransfer)), got);
  if (error != host::FileError::None) return impl_->HostFailure(error, false, Success(0));
  return Success(got);
}

DosResult Dos::Write(uint16_t handle, std::span<const uint8_t> bytes) {
  const auto found = impl_->handles.find(handle);
  if (found == impl_->handles.end()) return Carry(doserr::kInvalidHandle);
  OpenHandle& open = found->second;
  const std::span<const uint8_t> chunk = bytes.first(std::min(bytes.size(), kMaxTransfer));
  // An empty write succeeds on any open handle, even a read-only one, and starts no print job.
  if (chunk.empty()) return Success(0);
  if (open.printer) {
    // The job starts with the first bytes rather than at open, so a printer handle closed unused
    // prints nothing.
    if (!impl_->printJob) {
      host::PrinterStatus status = host::PrinterStatus::Ok;
      impl_->printJob = impl_->printer.StartJob(status);
      if (!impl_->printJob) {
        // A missing job is a failure even when the status still says Ok, so the handler must be
        // given a real fault.
        if (status == host::PrinterStatus::Ok) status = host::PrinterStatus::IoError;
        return impl_->Critical(PrinterCriticalError(status), Success(0));
      }
    }
    const host::PrinterStatus status = impl_->printJob->Write(chunk);
    if (status != host::PrinterStatus::Ok) return impl_->Critical(PrinterCriticalError(status), Success(0));
    return Success(chunk.size());
  }
  if (!open.created) return Carry(doserr::kAccessDenied);
  const host::FileError error = open.file->Write(chunk);
  if (error == host::FileError::NoSpace) return Success(0);  // the caller sees the short write
  if (error != host::FileError::None) return impl_->HostFailure(error, true, Success(0));
  return Success(chunk.size());
}

DosResult Dos::Close(uint16_t handle) {
  const auto found = impl_->handles.find(handle);
  if (found == impl_->handles.end()) return Carry(doserr::kInvalidHandle);
  // The entry leaves the table before the steps that can fail: the number is free even when Close
  // reports an error, and PrinterStillOpen no longer counts this handle.
  OpenHandle closing = std::move(found->second);
  impl_->handles.erase(found);
  // The last printer handle ends the print job; a failure leaves it cancelled.
  std::unique_ptr<host::PrintJob> job;
  if (closing.printer && !impl_->PrinterStillOpen()) job = std::move(impl_->printJob);

  if (job) {
    const host::PrinterStatus status = job->Finish();
    // With no result for Ignore, a failed finish is reported whatever the handler answers.
    if (status != host::PrinterStatus::Ok) return impl_->Critical(PrinterCriticalError(status), std::nullopt);
  }
  if (closing.created) {
    if (const host::FileError error = closing.file->Commit(); error != host::FileError::None) {
      return impl_->HostFailure(error, true, std::nullopt);
    }
  }
  return Success();
}

DosResult Dos::Commit(uint16_t handle) {
  const auto found = impl_->handles.find(handle);
  if (found == impl_->handles.end()) return Carry(doserr::kInvalidHandle);
  OpenHandle& open = found->second;
  // Printer and read-only handles have nothing to commit; the test also keeps a printer handle,
  // which has no file, from reaching the call below.
  if (!open.created) return Success();
  if (const host::FileError error = open.file->Commit(); error != host::FileError::None) {
    return impl_->HostFailure(error, true, std::nullopt);
  }
  return Success();
}

void Dos::DiscardAll() {
  // Created files are dropped without Commit and the print job without Finish.
  impl_->handles.clear();
  impl_->printJob.reset();
}

void Dos::SetDiskTransferAddress(FarPtr address) { impl_->transferAddress = address; }

FarPtr Dos::DiskTransferAddress() const { return impl_->transferAddress; }

DosResult Dos::FindFirst(FarPtr asciizName, uint16_t attributes) {
  std::string name;
  for (uint16_t i = 0; i <= kMaxPathLength; ++i) {
    const uint8_t c = impl_->memory.Read8(asciizName.segment, static_cast<uint16_t>(asciizName.offset + i));
    if (c == 0) break;
    name += static_cast<char>(c);
  }
  if (name.size() > kMaxPathLength || HasDirectoryPart(name)) return Carry(doserr::kPathNotFound);
  if (name.empty()) return Carry(doserr::kFileNotFound);
  if (const DosResult listed = impl_->Refresh(); listed.carry) return listed;
  SearchState state;
  state.pattern = dos_names::ToSearchPattern(name);
  state.attributes = static_cast<uint8_t>(attributes);
  state.listing = impl_->directory.listingNumber();
  if (!dos_names::IsExact(state.pattern)) impl_->directory.NameMatches(state.pattern);
  return impl_->Search(state);
}

DosResult Dos::FindNext() {
  // The state lives in the program's memory, not here, so searches can alternate if the program
  // switches the transfer address between them.
  std::optional<SearchState> state = ReadSearchState(impl_->memory, impl_->transferAddress);
  if (!state) return Carry(doserr::kNoMoreFiles);
  // Other calls refresh the same listing and can change its number between two searches. The state
  // then takes the current number and goes on from its nextEntry.
  if (state->listing != impl_->directory.listingNumber()) {
    if (const DosResult listed = impl_->Refresh(); listed.carry) return listed;
    state->listing = impl_->directory.listingNumber();
  }
  return impl_->Search(*state);
}

DosDirectory* Dos::ListedDirectory() {
  // The pointer stays owned by Dos and shows the shared listing, which later calls refresh; null
  // means the refresh failed.
  if (impl_->Refresh().carry) return nullptr;
  return &impl_->directory;
}

FarPtr Dos::GetVector(uint8_t interrupt) const { return impl_->Vector(interrupt); }

void Dos::SetVector(uint8_t interrupt, FarPtr address) {
  const auto at = static_cast<uint16_t>(interrupt * 4);
  impl_->memory.Write16(0, at, address.offset);
  impl_->memory.Write16(0, static_cast<uint16_t>(at + 2), address.segment);
}

FarPtr Dos::InstallRoutine(CriticalRoutine routine) {
  // Computed before the routine is added, so the offset matches the index it is about to get. The
  // routine is called only once SetVector has put the returned address in the INT 24h vector.
  const auto offset = static_cast<uint16_t>(kRoutineBase + kRoutineStride * impl_->routines.size());
  impl_->memory.Write8(kRoutineSegment, offset, kIret);
  impl_->routines.push_back(std::move(routine));
  return FarPtr{kRoutineSegment, offset};
}

DosDate Dos::GetDate() {
  // One clock reading supplies all the fields, so the weekday belongs to the same day as the date.
  const host::DateTime now = impl_->clock.LocalNow();
  return DosDate{now.year, now.month, now.day, Weekday(now.year, now.month, now.day)};
}

DosTime Dos::GetTime() {
  const host::DateTime now = impl_->clock.LocalNow();
  return DosTime{now.hour, now.minute, now.second, now.hundredths};
}

uint16_t Dos::DeviceInformation(uint16_t handle) const {
  constexpr uint16_t kConsole = 0x80D3;  // device, console input and output, special, not at end
  constexpr uint16_t kOtherDevice = 0x0080;
  switch (handle) {
    // Bit 7 marks a device; a redirected stream reports 0, as a disk file does.
    case 0: return impl_->stdinRedirected ? 0 : kConsole;
    case 1: return impl_->stdoutRedirected ? 0 : kConsole;
    case 2: return kConsole;  // standard error stays on the console
    case 3:
    case 4: return kOtherDevice;
    default: break;
  }
  const auto found = impl_->handles.find(handle);
  // A handle that is not open also gives 0, so this call cannot tell it from a disk file.
  return found != impl_->handles.end() && found->second.printer ? kOtherDevice : 0;
}


}  // namespace rlx::pc
