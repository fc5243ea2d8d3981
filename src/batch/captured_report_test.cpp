#include "batch/captured_report.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "host_test_support/memory_file_system.h"

namespace rlx::batch {
namespace {

// A directory that tells whether the many-names call itself reached it, or only its pieces.
class CountingDirectory : public fakes::MemoryFileSystem {
 public:
  void StatusOfEach(std::span<const std::string_view> hostNames, std::span<host::FileStatus> statuses,
                    std::span<host::FileError> errors) override {
    ++manyAtOnce;
    // The base class still gives the answers, so the test can check the results as well as the
    // count.
    MemoryFileSystem::StatusOfEach(hostNames, statuses, errors);
  }
  int manyAtOnce = 0;
};

TEST(CapturedReportTest, ManyStatusesReachTheDirectoryInOneCall) {
  CountingDirectory directory;
  directory.AddFile("A.MTX", "a");
  directory.AddFile("B.MTX", "bb");
  std::string report;
  CapturedReport captured(directory, report);
  const std::array<std::string_view, 2> names{"A.MTX", "B.MTX"};
  std::array<host::FileStatus, 2> statuses;
  std::array<host::FileError, 2> errors;
  captured.StatusOfEach(names, statuses, errors);
  // A wrapper that split the query into single-name lookups would leave the count at 0.
  EXPECT_EQ(directory.manyAtOnce, 1);
  EXPECT_EQ(errors, (std::array{host::FileError::None, host::FileError::None}));
  // B.MTX holds "bb", two bytes, so the answers come back in the order of the names.
  EXPECT_EQ(statuses[1].size, 2u);
}

TEST(CapturedReportTest, TheReportLandsInMemoryAndNotInTheDirectory) {
  fakes::MemoryFileSystem directory;
  std::string report;
  CapturedReport captured(directory, report);
  std::unique_ptr<host::HostFile> file;
  ASSERT_EQ(captured.CreateReplace("NET.RLX", file), host::FileError::None);
  const std::string_view text = "report\r\n";
  ASSERT_EQ(file->Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())), host::FileError::None);
  EXPECT_EQ(report, "");
  ASSERT_EQ(file->Commit(), host::FileError::None);
  EXPECT_EQ(report, text);
  EXPECT_FALSE(directory.Exists("NET.RLX"));
}

}  // namespace
}  // namespace rlx::batch
