#include "batch/host_file_dos_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pc/machine.h"
#include "real/real_file_system.h"
#include "pc_test_support/test_machine.h"

namespace rlx::batch {
namespace {

namespace fs = std::filesystem;

TEST(DosNameTest, TheNameTheFileListWouldShow) {
  const fs::path dir = fs::temp_directory_path() / ("rlx-dos-name-" + std::to_string(getpid()));
  fs::create_directories(dir / "sub");
  for (const char* name : {"iris.mtx", "network_a.mtx", "network_b.mtx", "IRIS.MTX"}) std::ofstream(dir / name) << "x";
  ASSERT_EQ(mkfifo((dir / "pipe.mtx").c_str(), 0600), 0);
  struct Case {
    const char* host;
    std::optional<std::string> dos;
  } cases[] = {
      {"IRIS.MTX", "IRIS.MTX"},            // valid names are handed out first, in sorted order
      {"iris.mtx", "IRIS~1.MTX"},          // equal ignoring case to an earlier one
      {"network_a.mtx", "NETWOR~1.MTX"},
      {"network_b.mtx", "NETWOR~2.MTX"},
      {"sub", "sub"},
      {"pipe.mtx", std::nullopt},          // not listed: opening it could block
      {"absent.mtx", std::nullopt},
  };
  for (const Case& c : cases) {
    fakes::TestMachine fakes;
    real::RealFileSystem files(dir.string());
    pc::Machine machine(pc::HostServices{fakes.keys, fakes.display, files, fakes.printer, fakes.clock, fakes.speaker});
    EXPECT_EQ(DosNameOfHostFile(machine.dos(), c.host), c.dos) << c.host;
  }
  fakes::TestMachine fakes;
  real::RealFileSystem gone((dir / "gone").string());
  pc::Machine machine(pc::HostServices{fakes.keys, fakes.display, gone, fakes.printer, fakes.clock, fakes.speaker});
  EXPECT_EQ(DosNameOfHostFile(machine.dos(), "iris.mtx"), std::nullopt);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rlx::batch
