/*
 * Checks the tables that turn host file and printer failures into DOS codes, one row for each
 * failure. The success values, FileError::None and PrinterStatus::Ok, have no row, as callers
 * translate only failures.
 */
#include "pc/host_errors.h"

#include <gtest/gtest.h>

namespace rlx::pc {
namespace {

using host::FileError;

// Each file error must give either its critical code or nullopt; comparing the optionals covers
// both at once.
TEST(HostErrorsTest, FileErrorsReachTheProgram) {
  const struct {
    FileError error;
    std::optional<CriticalCode> critical;
    uint16_t dosError;
  } kCases[] = {
      {FileError::NotFound, std::nullopt, doserr::kFileNotFound},
      {FileError::BadPath, std::nullopt, doserr::kPathNotFound},
      {FileError::NoDescriptors, std::nullopt, doserr::kTooManyFiles},
      {FileError::NotPermitted, std::nullopt, doserr::kAccessDenied},
      {FileError::NoSpace, std::nullopt, doserr::kDiskFull},
      {FileError::ReadOnlyMedium, CriticalCode::WriteProtect, doserr::kFailOnInt24},
      {FileError::NoMedium, CriticalCode::DriveNotReady, doserr::kFailOnInt24},
      {FileError::ReadFailed, CriticalCode::ReadFault, doserr::kFailOnInt24},
      {FileError::WriteFailed, CriticalCode::WriteFault, doserr::kFailOnInt24},
      {FileError::Busy, CriticalCode::SharingViolation, doserr::kFailOnInt24},
      {FileError::Failed, CriticalCode::GeneralFailure, doserr::kFailOnInt24},
  };
  for (const auto& c : kCases) {
    // The error is printed as its number, since a scoped enum has no stream output of its own.
    EXPECT_EQ(CriticalCodeOf(c.error), c.critical) << static_cast<int>(c.error);
    // Without a critical code the DOS error is the program's only report, so it is compared here.
    if (!c.critical) {
      EXPECT_EQ(DosErrorOf(c.error), c.dosError) << static_cast<int>(c.error);
    }
  }
}

// The code depends on the status, but both flags must be set in every row, because a printer is a
// character device that is being written to.
TEST(HostErrorsTest, PrinterFailuresAreCriticalOnACharacterDevice) {
  const struct {
    host::PrinterStatus status;
    CriticalCode code;
  } kCases[] = {
      {host::PrinterStatus::NotReady, CriticalCode::DriveNotReady},
      {host::PrinterStatus::WriteFault, CriticalCode::WriteFault},
      {host::PrinterStatus::OutOfPaper, CriticalCode::OutOfPaper},
      {host::PrinterStatus::IoError, CriticalCode::GeneralFailure},
      {host::PrinterStatus::Unavailable, CriticalCode::UnknownUnit},
  };
  for (const auto& c : kCases) {
    const CriticalError error = PrinterCriticalError(c.status);
    EXPECT_EQ(error.code, c.code);
    EXPECT_TRUE(error.characterDevice);
    EXPECT_TRUE(error.writing);
  }
}

}  // namespace
}  // namespace rlx::pc
