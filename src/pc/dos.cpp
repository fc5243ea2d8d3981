#include "pc/dos.h"

#include <algorithm>
#include <optional>

#include "pc/bios_data.h"
#include "pc/dos_name_table.h"
#include "pc/dos_names.h"
#include "pc/dos_path.h"
#include "pc/find_record.h"
#include "pc/host_errors.h"
#include "pc/wildcard.h"

namespace rlx::pc {
namespace {

constexpr uint16_t kRoutineBase = 0x0100;
constexpr uint16_t kRoutineStride = 4;
constexpr uint8_t kIret = 0xCF;
constexpr size_t kMaxTransfer = 0xFFFF;  // CX holds the count

DosResult Carry(uint16_t code) { return DosResult{true, code}; }
DosResult Success(size_t ax = 0) { return DosResult{false, static_cast<uint16_t>(ax)}; }

int Weekday(int year, int month, int day) {  // 0 = Sunday
  static constexpr int kMonthOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kMonthOffset[std::clamp(month, 1, 12) - 1] + day) % 7;
}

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
  std::unique_ptr<host::PrintJob> printJob;
  FarPtr transferAddress = kDefaultTransferAddress;
  std::vector<CriticalRoutine> routines;
  // The directory as it was last listed, true while its stamp stays the same, and what was
  // learnt of its names since.
  bool haveListing = false;
  host::DirectoryStamp stamp;
  host::DirectoryListing listing;
  // What a search reports of a name, asked on demand, by listing position; packed, since a
  // directory may hold a hundred thousand names.
  struct KnownStatus {
    uint32_t size = 0;
    uint16_t time = 0, date = 0;
    bool known = false, directory = false, readOnly = false;
  };
  std::vector<KnownStatus> statuses;
  std::vector<uint32_t> entryNames;                       // by listing position: the name's number
  static constexpr uint32_t kUnnamed = UINT32_MAX;
  uint16_t listingNumber = 0;
  DosNameTable names;

  FarPtr Vector(uint8_t interrupt) const {
    const auto at = static_cast<uint16_t>(interrupt * 4);
    return FarPtr{memory.Read16(0, static_cast<uint16_t>(at + 2)), memory.Read16(0, at)};
  }

  std::optional<uint16_t> FreeHandle() const {
    for (uint16_t handle = kFirstFileHandle; handle <= kLastHandle; ++handle) {
      if (!handles.contains(handle)) return handle;
    }
    return std::nullopt;
  }

  bool PrinterStillOpen() const {
    return std::any_of(handles.begin(), handles.end(), [](const auto& h) { return h.second.printer; });
  }

  CriticalAction CallCriticalHandler(const CriticalError& error) {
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
    if (action == CriticalAction::Ignore && ignored) return *ignored;
    return Carry(doserr::kFailOnInt24);
  }

  DosResult HostFailure(host::FileError error, bool writing, std::optional<DosResult> ignored) {
    if (const auto code = CriticalCodeOf(error)) return Critical(CriticalError{*code, false, writing}, ignored);
    return Carry(DosErrorOf(error));
  }

  // The listing, read again only when the directory is no longer as it was listed.
  DosResult Refresh() {
    host::DirectoryStamp now;
    host::FileError error = files.Stamp(now);
    if (error == host::FileError::None && haveListing && now == stamp) return Success();
    if (error == host::FileError::None) error = files.List(listing);
    if (error != host::FileError::None) {
      haveListing = false;
      listing.Clear();
      return HostFailure(error, false, Carry(doserr::kNoMoreFiles));
    }
    haveListing = true;
    stamp = now;
    statuses.assign(listing.size(), KnownStatus{});
    entryNames.assign(listing.size(), kUnnamed);
    ++listingNumber;
    for (size_t index = 0; index < listing.size(); ++index) {
      const std::string_view name = listing.Name(index);
      if (name.find('~') == std::string_view::npos) continue;
      const std::string_view base = SplitHostName(name).base;
      if (base.find('~') != std::string_view::npos) names.ReserveBase(base);
    }
    return Success();
  }

  const KnownStatus* StatusOf(size_t index) {
    KnownStatus& known = statuses[index];
    if (!known.known) {
      host::FileStatus status;
      if (files.Status(listing.Name(index), status) != host::FileError::None) return nullptr;  // gone since
      known = KnownStatus{status.size, PackDosTime(status.modified), PackDosDate(status.modified), true,
                          status.directory, status.readOnly};
    }
    return &known;
  }

  std::optional<size_t> PositionOf(std::string_view hostName) const {
    for (size_t index = 0; index < listing.size(); ++index) {
      if (listing.Name(index) == hostName) return index;
    }
    return std::nullopt;
  }

  // The host base a DOS base means: the base its alias was made for, or the DOS base itself.
  std::string HostBaseOf(std::string_view dosBase) const {
    if (const auto owner = names.AliasOwner(dosBase)) return std::string(*owner);
    return std::string(dosBase);
  }

  // The listed file a DOS name means: the file it was given to, or else a file of the host base
  // it stands for that is given that name now. nullopt when there is none.
  std::optional<size_t> Resolve(std::string_view dosName) {
    std::optional<std::string> gone;
    if (const auto host = names.HostNameOf(dosName)) {
      if (const auto index = PositionOf(*host)) return index;
      gone = std::string(*host);  // only the same name in another case may stand in its place
    }
    const HostNameParts wanted = SplitHostName(dosName);
    const std::string hostBase = HostBaseOf(wanted.base);
    std::vector<std::string_view> sameBase;
    for (size_t index = 0; index < listing.size(); ++index) {
      const std::string_view name = listing.Name(index);
      if (SameDosName(SplitHostName(name).base, hostBase)) sameBase.push_back(name);
    }
    names.AssignAll(std::move(sameBase));
    if (const auto host = names.HostNameOf(dosName)) {
      if (const auto index = PositionOf(*host)) return index;
    }
    // A name made from a listed one: its host base with that extension, in any case.
    const std::string derived = wanted.point ? hostBase + "." + std::string(wanted.extension) : hostBase;
    for (size_t index = 0; index < listing.size(); ++index) {
      const std::string_view name = listing.Name(index);
      if (SameDosName(name, derived) && CanHaveDosName(name) && (!gone || SameDosName(name, *gone))) return index;
    }
    if (gone) return std::nullopt;
    // An alias that no search has shown yet: the names it could belong to get theirs now.
    const size_t tilde = wanted.base.find('~');
    if (tilde == std::string_view::npos || names.AliasOwner(wanted.base)) return std::nullopt;
    const std::string prefix = UpperCase(wanted.base.substr(0, tilde));
    std::vector<std::string_view> candidates;
    for (size_t index = 0; index < listing.size(); ++index) {
      const std::string_view name = listing.Name(index);
      if (CanHaveDosName(name) && AliasPrefix(SplitHostName(name).base).starts_with(prefix)) candidates.push_back(name);
    }
    names.AssignAll(std::move(candidates));
    if (const auto host = names.HostNameOf(dosName)) return PositionOf(*host);
    return std::nullopt;
  }

  // What a new file of this DOS name is called on the host: its host base (an alias stands for
  // the base it was made for) with the extension as given, or the name of a file there that
  // equals that ignoring case, which it replaces. Never a file of another host base.
  std::string CreationName(std::string_view dosName) const {
    const HostNameParts parts = SplitHostName(dosName);
    std::string hostName = HostBaseOf(parts.base);
    if (parts.point) hostName += "." + std::string(parts.extension);
    for (size_t index = 0; index < listing.size(); ++index) {
      if (SameDosName(listing.Name(index), hostName)) return std::string(listing.Name(index));
    }
    return hostName;
  }

  std::optional<FoundEntry> Found(size_t index, uint8_t attributes) {
    const std::string_view name = listing.Name(index);
    const bool directory = listing.IsDirectory(index);
    if (directory && (attributes & attribute::kDirectory) == 0) return std::nullopt;
    if (name.front() == '.' && (attributes & attribute::kHidden) == 0) return std::nullopt;
    if (entryNames[index] == kUnnamed) {
      if (names.Assign(name).empty()) return std::nullopt;
      entryNames[index] = *names.NumberOf(name);
    }
    const std::string_view dosName = names.DosNameByNumber(entryNames[index]);
    const KnownStatus* status = StatusOf(index);
    if (status == nullptr) return std::nullopt;
    FoundEntry entry{dosName, name.front() == '.', status->directory, status->readOnly,
                     status->size, status->time, status->date};
    if (!SearchFinds(attributes, entry)) return std::nullopt;
    return entry;
  }

  DosResult Report(SearchState& state, size_t index, const FoundEntry& entry) {
    state.nextEntry = static_cast<uint32_t>(index + 1);
    WriteSearchState(memory, transferAddress, state);
    WriteMatch(memory, transferAddress, entry);
    return Success();
  }

  // Goes on from state.nextEntry in the listing; fills the record at the transfer address. A
  // pattern without wildcards means the one file that name stands for; any other matches names
  // by their own base and extension, never by their alias.
  DosResult Search(SearchState state) {
    const size_t end = listing.size();
    const bool labelOnly = state.attributes == attribute::kVolumeLabel;  // and there is no label
    if (!labelOnly && IsExact(state.pattern)) {
      if (state.nextEntry == 0) {
        if (const auto index = Resolve(ExactName(state.pattern))) {
          if (const auto entry = Found(*index, state.attributes)) {
            WriteSearchState(memory, transferAddress, SearchState{state.pattern, state.attributes,
                                                                  static_cast<uint32_t>(end), state.listing});
            WriteMatch(memory, transferAddress, *entry);
            return Success();
          }
        }
      }
    } else {
      for (size_t index = state.nextEntry; index < end && !labelOnly; ++index) {
        if (!MatchesHostName(state.pattern, listing.Name(index)) || !CanHaveDosName(listing.Name(index))) continue;
        if (!statuses[index].known) KnowStatuses(state.pattern, index);
        if (const auto entry = Found(index, state.attributes)) return Report(state, index, *entry);
      }
    }
    state.nextEntry = static_cast<uint32_t>(end);
    WriteSearchState(memory, transferAddress, state);
    return Carry(doserr::kNoMoreFiles);
  }

  // What the host says of the names a wildcard search will report, asked for all at once.
  // Asked for from `from` on, for the next names the search will come to, before it comes to
  // them: only names the search really reaches cost a question, and those are asked at once.
  void KnowStatuses(const SearchPattern& pattern, size_t from) {
    constexpr size_t kAtOnce = 4096;
    std::vector<std::string_view> unknown;
    std::vector<size_t> positions;
    std::vector<host::FileStatus> found;
    std::vector<host::FileError> errors;
    auto ask = [&] {
      found.assign(unknown.size(), host::FileStatus{});
      errors.assign(unknown.size(), host::FileError::None);
      files.StatusOfEach(unknown, found, errors);
      for (size_t k = 0; k < positions.size(); ++k) {
        if (errors[k] != host::FileError::None) continue;  // asked again, one by one, when reported
        const host::FileStatus& status = found[k];
        statuses[positions[k]] = KnownStatus{status.size, PackDosTime(status.modified),
                                             PackDosDate(status.modified), true, status.directory, status.readOnly};
      }
      unknown.clear();
      positions.clear();
    };
    for (size_t index = from; index < listing.size() && unknown.size() < kAtOnce; ++index) {
      if (statuses[index].known || entryNames[index] == kUnnamed) continue;
      if (!MatchesHostName(pattern, listing.Name(index))) continue;
      unknown.push_back(listing.Name(index));
      positions.push_back(index);
    }
    if (unknown.size() > 1) ask();
  }

  // The names a wildcard search will report get their DOS names in one go, so that they do not
  // depend on the directory's order.
  void NameMatches(const SearchPattern& pattern) {
    std::vector<std::string_view> unnamed;
    std::vector<uint32_t> positions;
    for (size_t index = 0; index < listing.size(); ++index) {
      const std::string_view name = listing.Name(index);
      if (entryNames[index] == kUnnamed && MatchesHostName(pattern, name) && CanHaveDosName(name)) {
        unnamed.push_back(name);
        positions.push_back(static_cast<uint32_t>(index));
      }
    }
    names.AssignAll(std::move(unnamed));
    for (const size_t index : positions) {
      if (const auto number = names.NumberOf(listing.Name(index))) entryNames[index] = *number;
    }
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
      if (!IsValidShortName(shortened)) return Carry(doserr::kPathNotFound);
      error = files.CreateReplace(CreationName(shortened), file);
    } else {
      const auto index = Resolve(shortened);
      if (!index) return Carry(doserr::kFileNotFound);
      error = files.OpenRead(listing.Name(*index), file);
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
  SetVector(bios::kCriticalErrorVector, InstallRoutine([](const CriticalError&) { return CriticalAction::Fail; }));
}

Dos::~Dos() = default;

DosResult Dos::Open(std::string_view name, uint8_t accessMode) {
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
  const host::FileError error = open.file->Read(buffer.first(std::min(buffer.size(), kMaxTransfer)), got);
  if (error != host::FileError::None) return impl_->HostFailure(error, false, Success(0));
  return Success(got);
}

DosResult Dos::Write(uint16_t handle, std::span<const uint8_t> bytes) {
  const auto found = impl_->handles.find(handle);
  if (found == impl_->handles.end()) return Carry(doserr::kInvalidHandle);
  OpenHandle& open = found->second;
  const std::span<const uint8_t> chunk = bytes.first(std::min(bytes.size(), kMaxTransfer));
  if (chunk.empty()) return Success(0);
  if (open.printer) {
    if (!impl_->printJob) {
      host::PrinterStatus status = host::PrinterStatus::Ok;
      impl_->printJob = impl_->printer.StartJob(status);
      if (!impl_->printJob) {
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
  if (error == host::FileError::DiskFull) return Success(0);  // the caller sees the short write
  if (error != host::FileError::None) return impl_->HostFailure(error, true, Success(0));
  return Success(chunk.size());
}

DosResult Dos::Close(uint16_t handle) {
  const auto found = impl_->handles.find(handle);
  if (found == impl_->handles.end()) return Carry(doserr::kInvalidHandle);
  OpenHandle closing = std::move(found->second);
  impl_->handles.erase(found);
  // The last printer handle ends the print job; a failure leaves it cancelled.
  std::unique_ptr<host::PrintJob> job;
  if (closing.printer && !impl_->PrinterStillOpen()) job = std::move(impl_->printJob);

  if (job) {
    const host::PrinterStatus status = job->Finish();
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
  if (!open.created) return Success();
  if (const host::FileError error = open.file->Commit(); error != host::FileError::None) {
    return impl_->HostFailure(error, true, std::nullopt);
  }
  return Success();
}

void Dos::DiscardAll() {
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
  state.pattern = ToSearchPattern(name);
  state.attributes = static_cast<uint8_t>(attributes);
  state.listing = impl_->listingNumber;
  if (!IsExact(state.pattern)) impl_->NameMatches(state.pattern);
  return impl_->Search(state);
}

DosResult Dos::FindNext() {
  std::optional<SearchState> state = ReadSearchState(impl_->memory, impl_->transferAddress);
  if (!state) return Carry(doserr::kNoMoreFiles);
  if (state->listing != impl_->listingNumber || !impl_->haveListing) {
    if (const DosResult listed = impl_->Refresh(); listed.carry) return listed;
    state->listing = impl_->listingNumber;
  }
  return impl_->Search(*state);
}

std::optional<std::string> Dos::DosNameOfHostFile(std::string_view hostName) {
  if (impl_->Refresh().carry) return std::nullopt;
  const auto index = impl_->PositionOf(hostName);
  if (!index || !CanHaveDosName(hostName)) return std::nullopt;
  // A search of the files of its extension would name them all, in sorted order; only those
  // whose aliases would start with the same characters can take the number this one gets, so
  // only they are named now (a directory of a thousand networks names one, not a thousand).
  const HostNameParts parts = SplitHostName(hostName);
  const SearchPattern sameExtension =
      ToSearchPattern(parts.extension.size() <= 3 ? "*." + std::string(parts.extension) : std::string("*.*"));
  const std::string prefix = AliasPrefix(parts.base);
  std::vector<std::string_view> rivals;
  for (size_t at = 0; at < impl_->listing.size(); ++at) {
    const std::string_view name = impl_->listing.Name(at);
    if (MatchesHostName(sameExtension, name) && CanHaveDosName(name) &&
        AliasPrefix(SplitHostName(name).base) == prefix) {
      rivals.push_back(name);
    }
  }
  impl_->names.AssignAll(std::move(rivals));
  const std::string_view dosName = impl_->names.Assign(hostName);
  if (dosName.empty()) return std::nullopt;
  return std::string(dosName);
}

FarPtr Dos::GetVector(uint8_t interrupt) const { return impl_->Vector(interrupt); }

void Dos::SetVector(uint8_t interrupt, FarPtr address) {
  const auto at = static_cast<uint16_t>(interrupt * 4);
  impl_->memory.Write16(0, at, address.offset);
  impl_->memory.Write16(0, static_cast<uint16_t>(at + 2), address.segment);
}

FarPtr Dos::InstallRoutine(CriticalRoutine routine) {
  const auto offset = static_cast<uint16_t>(kRoutineBase + kRoutineStride * impl_->routines.size());
  impl_->memory.Write8(kRoutineSegment, offset, kIret);
  impl_->routines.push_back(std::move(routine));
  return FarPtr{kRoutineSegment, offset};
}

DosDate Dos::GetDate() {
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
    case 0: return impl_->stdinRedirected ? 0 : kConsole;
    case 1: return impl_->stdoutRedirected ? 0 : kConsole;
    case 2: return kConsole;  // standard error stays on the console
    case 3:
    case 4: return kOtherDevice;
    default: break;
  }
  const auto found = impl_->handles.find(handle);
  return found != impl_->handles.end() && found->second.printer ? kOtherDevice : 0;
}


}  // namespace rlx::pc
