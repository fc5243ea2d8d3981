// What the user reads when the host's file system fails: each errno the real file system meets,
// turned into what DOS knows, reaching the run through the fake file system.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "program_test_support/program_run.h"
#include "real/errno_map.h"

namespace rlx::program {
namespace {

using fakes::keys::kDown;
using fakes::keys::kEnter;
using Operation = fakes::MemoryFileSystem::Operation;
using End = ProgramRun::End;

const std::string kTiny = WeightFile(3, 2, 2, 1, {{1, -2}, {0.5, 3}}, {{-4, 2}});

struct ErrnoCase {
  const char* name;
  int error;
  const char* reading;  // the message when opening the weight file meets it
  const char* writing;  // the message when writing the report file meets it
};

// The message of the failure report, or "" when the run ended without one.
std::string FailureShown(ProgramRun& run) {
  const int row = run.test.machine.console().row();
  if (row < 4 || run.test.Text(row - 1, 1, 31) != "Hit any key to return to system") return "";
  const std::string line = run.test.Row(row - 3);
  const size_t in = line.find(" in module ");
  return in == std::string::npos ? line : line.substr(0, in);
}

class HostFailureTest : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(HostFailureTest, OpeningTheWeightFile) {
  ProgramRun run;
  run.test.files.AddFile("TINY.mtx", kTiny);
  run.test.files.FailNext(Operation::OpenRead, real::FileErrorFromErrno(GetParam().error, real::IoDirection::Reading));
  run.test.keys.PushKeys({kEnter, kEnter});
  run.test.keys.PushAfterWait(kEnter);
  run.Run();
  EXPECT_EQ(FailureShown(run), GetParam().reading);
}

TEST_P(HostFailureTest, WritingTheReportFile) {
  ProgramRun run;
  run.test.files.AddFile("TINY.mtx", kTiny);
  run.test.files.FailNext(Operation::Write, real::FileErrorFromErrno(GetParam().error, real::IoDirection::Writing));
  run.test.keys.PushKeys({kEnter, kEnter, kDown, kDown, kEnter});
  run.test.keys.PushAfterWait(kEnter);
  run.Run();
  EXPECT_EQ(FailureShown(run), GetParam().writing);
  if (std::string(GetParam().writing).empty()) {
    EXPECT_TRUE(run.test.files.Exists("TINY.RLX"));
  }
}

constexpr const char* kNotFound = "File not found";
constexpr const char* kNoPath = "Path not found";
constexpr const char* kTooMany = "Too many files";
constexpr const char* kAccess = "Path/File access error";
constexpr const char* kFull = "Disk full";
constexpr const char* kDenied = "Permission denied";
constexpr const char* kNotReady = "Disk not ready";
constexpr const char* kIoError = "Device I/O error";
constexpr const char* kFault = "Device fault";

INSTANTIATE_TEST_SUITE_P(
    Errno, HostFailureTest,
    ::testing::Values(ErrnoCase{"EROFS", EROFS, kDenied, kDenied},
                      ErrnoCase{"ENXIO", ENXIO, kNotReady, kNotReady},
                      ErrnoCase{"ENOMEDIUM", ENOMEDIUM, kNotReady, kNotReady},
                      ErrnoCase{"EMEDIUMTYPE", EMEDIUMTYPE, kNotReady, kNotReady},
                      ErrnoCase{"ENODEV", ENODEV, kNotReady, kNotReady},
                      ErrnoCase{"EIO", EIO, kIoError, kFault},
                      ErrnoCase{"ENOSPC", ENOSPC, kFull, kFull},
                      ErrnoCase{"EDQUOT", EDQUOT, kFull, kFull},
                      ErrnoCase{"EFBIG", EFBIG, kFull, kFull},
                      ErrnoCase{"EACCES", EACCES, kAccess, kAccess},
                      ErrnoCase{"EPERM", EPERM, kAccess, kAccess},
                      ErrnoCase{"EISDIR", EISDIR, kAccess, kAccess},
                      ErrnoCase{"ETXTBSY", ETXTBSY, kAccess, kAccess},
                      ErrnoCase{"EEXIST", EEXIST, kAccess, kAccess},
                      ErrnoCase{"ENOENT", ENOENT, kNotFound, kNotFound},
                      ErrnoCase{"ENOTDIR", ENOTDIR, kNoPath, kNoPath},
                      ErrnoCase{"ENAMETOOLONG", ENAMETOOLONG, kNoPath, kNoPath},
                      ErrnoCase{"ELOOP", ELOOP, kNoPath, kNoPath},
                      ErrnoCase{"EMFILE", EMFILE, kTooMany, kTooMany},
                      ErrnoCase{"ENFILE", ENFILE, kTooMany, kTooMany},
                      ErrnoCase{"EBUSY", EBUSY, kDenied, kDenied},
                      ErrnoCase{"EAGAIN", EAGAIN, kDenied, kDenied},
                      ErrnoCase{"ENOMEM", ENOMEM, kIoError, kIoError},
                      ErrnoCase{"EPROTO", EPROTO, kIoError, kIoError}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace rlx::program
