// The report file cannot be written: the disk is full, the directory or the old report is read
// only. The run ends with the failure report, and the report that was there before stays as it
// was, with nothing half-written beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "journey.h"
#include "pty_session.h"
#include "host_test_support/under_ci.h"

namespace rlx::e2e {
namespace {
namespace fs = std::filesystem;

constexpr std::string_view kPreviousReport = "   NETHERLOOM VARIABLE EVALUATOR\r\n   the previous report\r\n";

struct WriteCase {
  const char* name;
  std::optional<rlim_t> fileSizeLimit;  // a disk with this much room left for the new file
  void (*prepare)(const fs::path& directory);
  bool failsAtTheOpen;  // else when the report is written out, before the notice waits for its key
  const char* message;
  const char* location;
  bool needsPermissionBits = false;
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

const WriteCase kWrites[] = {
    {"DiskFull", 40, [](const fs::path&) {}, false, "Disk full", "1500:0040"},
    {"DiskFullBeforeTheFirstByte", 0, [](const fs::path&) {}, false, "Disk full", "1500:0040"},
    {"ReadOnlyReportFile", std::nullopt,
     [](const fs::path& directory) { chmod((directory / "sample.RLX").c_str(), 0444); }, true,
     "Path/File access error", "1600:0020"},
    {"ReadOnlyDirectory", std::nullopt, [](const fs::path& directory) { chmod(directory.c_str(), 0555); }, true,
     "Path/File access error", "1600:0020", true},
};

class ReportFileWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ReportFileWriteTest, FailsAndKeepsThePreviousReport) {
  const WriteCase& write = GetParam();
  if (write.needsPermissionBits && !PermissionBitsBind()) {
    RLX_SKIP_OUTSIDE_CI("permission bits do not bind the program here (root that cannot drop its capabilities)");
  }
  TempDirectory directory;
  directory.Write("sample.mtx", kSampleNetwork);
  directory.Write("sample.RLX", kPreviousReport);
  write.prepare(directory.path());
  PtySession::Options options;
  options.fileSizeLimit = write.fileSizeLimit;
  options.permissionsBind = true;
  PtySession session(directory.path(), options);
  ChooseFirstWeightFile(session);
  ChooseDestination(session, 3);
  EXPECT_TRUE(FailureShown(session, write.message, write.location)) << session.Screen();
  session.Type(keys::kEnter);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(ModesRestored(session));
  chmod(directory.path().c_str(), 0755);
  EXPECT_EQ(directory.Read("sample.RLX"), kPreviousReport);
  EXPECT_EQ(Entries(directory.path()), (std::set<std::string>{"sample.RLX", "sample.mtx"}));
}

INSTANTIATE_TEST_SUITE_P(Writes, ReportFileWriteTest, ::testing::ValuesIn(kWrites),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace rlx::e2e
