#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/clock.h"
#include "host/file_system.h"
#include "host/printer.h"
#include "pc/memory.h"

namespace rlx::pc {

// DOS error codes as INT 21h returns them in AX with the carry flag set.
namespace doserr {
inline constexpr uint16_t kFileNotFound = 0x02;
inline constexpr uint16_t kPathNotFound = 0x03;
inline constexpr uint16_t kTooManyFiles = 0x04;
inline constexpr uint16_t kAccessDenied = 0x05;
inline constexpr uint16_t kInvalidHandle = 0x06;
inline constexpr uint16_t kInvalidAccess = 0x0C;
inline constexpr uint16_t kNoMoreFiles = 0x12;
inline constexpr uint16_t kDiskFull = 0x27;         // reported by callers when a write comes short
inline constexpr uint16_t kFailOnInt24 = 0x53;
}  // namespace doserr

// The code DOS passes to the INT 24h handler (low byte of DI).
enum class CriticalCode : uint8_t {
  WriteProtect = 0x00, UnknownUnit = 0x01, DriveNotReady = 0x02, UnknownCommand = 0x03,
  DataError = 0x04, BadRequest = 0x05, SeekError = 0x06, UnknownMedia = 0x07,
  SectorNotFound = 0x08, OutOfPaper = 0x09, WriteFault = 0x0A, ReadFault = 0x0B,
  GeneralFailure = 0x0C, SharingViolation = 0x0D, LockViolation = 0x0E,
};

struct CriticalError {
  CriticalCode code;
  bool characterDevice = false;  // bit 7 of AH: the failing unit is a character device (the printer)
  bool writing = false;          // bit 0 of AH
};

// What the INT 24h handler answers in AL.
enum class CriticalAction : uint8_t { Ignore = 0, Retry = 1, Abort = 2, Fail = 3 };
using CriticalRoutine = std::function<CriticalAction(const CriticalError&)>;

struct DosResult {
  bool carry = false;  // set on failure; ax then holds the DOS error code
  uint16_t ax = 0;
};

struct DosDate { int year, month, day, weekday; };
struct DosTime { int hour, minute, second, hundredths; };

// INT 21h: handle files over the host's current directory, the printer device, the directory
// search, the interrupt vectors, date and time, Ctrl-Break checking and device information.
//
// Names: longer than 64 characters, or with a drive or a directory ("A:", "\", "/"), they are
// kPathNotFound and never reach the host, since only the current directory exists here. Others
// are cut as DOS stores names (dos_path.h) and mean host files by the run's name table
// (dos_name_table.h): a listed name opens exactly its file; a name made from one (its base with
// another extension) means a file of the same host base or none; a created file gets its host
// base with the extension as given, and replaces only a file of exactly that name in any case.
// The directory is listed again only when it has changed since it was last listed.
//
// Critical errors: a host failure that DOS treats as critical calls the routine the INT 24h
// vector points to (Fail when the vector holds no routine of ours) and acts on its answer.
// Ignore is honoured where DOS can go on: a read or write then reports success with 0 bytes
// moved (a short transfer the caller can see), a directory search reports kNoMoreFiles. Open,
// create and close cannot be ignored, so Ignore fails them like Fail. Fail, Abort and Retry
// (which this DOS does not carry out: retrying a host failure at once would only fail again)
// fail the call with kFailOnInt24. Any other host failure sets the carry with its DOS code
// (a full disk at create or close: kDiskFull), except that a write the host cannot complete for
// lack of space reports 0 bytes written without the carry, the short count DOS gives.
// The routine is called after this DOS has brought its own state in order, so it may throw.
class DosDirectory;

class Dos {
 public:
  static constexpr uint16_t kFirstFileHandle = 5;  // 0-4 are the standard handles
  static constexpr uint16_t kLastHandle = 19;       // the usual FILES=20
  static constexpr uint16_t kRoutineSegment = 0xF000;
  static constexpr FarPtr kDefaultTransferAddress{0x0800, 0x0080};  // offset 80h of the program's PSP

  Dos(Memory& memory, host::FileSystem& files, host::Printer& printer, host::Clock& clock,
      bool stdinRedirected, bool stdoutRedirected);
  ~Dos();

  // 3Dh open (accessMode 0 read, 1 write, 2 both), 3Ch create (replaces on close), 3Fh read,
  // 40h write, 3Eh close. Names "LPT1", "LPT1:", "PRN" open the printer device in any mode; a
  // disk file opens for reading only (kAccessDenied otherwise: files are written through
  // create). Handles 0-4 are not files here (kInvalidHandle); the console has its own service.
  // All printer handles share one print job, started by the first write and finished when the
  // last of them closes. Close always frees the handle; when a created file cannot be committed
  // it is discarded and the file it was to replace stays as it was.
  DosResult Open(std::string_view name, uint8_t accessMode);
  DosResult Create(std::string_view name);
  DosResult Read(uint16_t handle, std::span<uint8_t> buffer);        // ax = bytes read
  DosResult Write(uint16_t handle, std::span<const uint8_t> bytes);  // ax = bytes written
  DosResult Close(uint16_t handle);                                  // commits a created file
  // 68h: a created file is written out and takes the place of the file it replaces now, not
  // only at its close; the handle stays open. Other handles: nothing to do.
  DosResult Commit(uint16_t handle);
  // An abnormal end: every open handle closed, created files never replace, the print job cancelled.
  void DiscardAll();

  // 1Ah, 4Eh, 4Fh. The find record at the disk transfer address (43 bytes): search state in
  // bytes 0-20, attribute at 21, time at 22, date at 24, size at 26 (dword), the name at 30
  // (zero-terminated, at most 12 characters). Layout and matching: find_record.h, wildcard.h.
  // Find first takes a snapshot of the directory (the one it already has, while the directory is
  // unchanged); the record holds the position in it, so find next walks the snapshot. A pattern
  // with wildcards matches host names by their own base and extension, a pattern without means
  // the one file that name stands for. A record from an older search lists the directory afresh and goes
  // on from its position there. No match, or a record that is not one, gives kNoMoreFiles.
  void SetDiskTransferAddress(FarPtr address);
  FarPtr DiskTransferAddress() const;
  DosResult FindFirst(FarPtr asciizName, uint16_t attributes);
  DosResult FindNext();

  // The current directory as this DOS sees it, read anew when it has changed; nullptr when the
  // host cannot list it. Not a DOS function: for a front end that is given host names, to find
  // the name the program knows a file by.
  DosDirectory* ListedDirectory();

  // 35h and 25h. The vector table lives in memory at 0000:0000, four bytes each.
  FarPtr GetVector(uint8_t interrupt) const;
  void SetVector(uint8_t interrupt, FarPtr address);
  // Gives a routine of ours an address that an interrupt vector can hold: F000h:0100h onward,
  // four bytes apart, each holding an IRET. At power-on the INT 24h vector points to the first
  // of them, DOS's own handler, which answers Fail: there is no prompt anywhere.
  FarPtr InstallRoutine(CriticalRoutine routine);

  DosDate GetDate();  // 2Ah
  DosTime GetTime();  // 2Ch
  bool GetBreakCheck() const { return breakCheck_; }    // 3300h
  void SetBreakCheck(bool on) { breakCheck_ = on; }      // 3301h
  // 4400h: bit 7 device, bit 0 console input, bit 1 console output. Handles 0 and 1 are the
  // console (80D3h) unless redirected (0: a file), 2 is always the console; 3 and 4, and the
  // printer, are other devices (80h); files and unused handles give 0.
  uint16_t DeviceInformation(uint16_t handle) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool breakCheck_ = true;
};

}  // namespace rlx::pc
