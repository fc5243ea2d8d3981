#include "batch/directories.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace rlx::batch {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(host::FileSystem& files) {
  host::DirectoryListing listing;
  EXPECT_EQ(files.List(listing), host::FileError::None);
  std::set<std::string> names;
  for (size_t i = 0; i < listing.size(); ++i) names.insert(std::string(listing.Name(i)));
  return names;
}

// The listing kept for the next file is the directory's as long as nothing changed it, and never
// after a change.
TEST(SharedDirectoryTest, AnswersFromTheLastListingOnlyWhileTheDirectoryIsUnchanged) {
  const fs::path dir = fs::temp_directory_path() / ("rlx-shared-directory-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "A.MTX") << "a";
  Directories directories;
  SharedDirectory& shared = directories.Of(dir.string());
  EXPECT_EQ(&directories.Of(dir.string()), &shared);
  EXPECT_EQ(Names(shared), (std::set<std::string>{"A.MTX"}));
  usleep(150'000);  // settled: from now on the listing may be kept
  EXPECT_EQ(Names(shared), (std::set<std::string>{"A.MTX"}));
  EXPECT_EQ(Names(shared), (std::set<std::string>{"A.MTX"}));
  std::ofstream(dir / "B.MTX") << "b";
  EXPECT_EQ(Names(shared), (std::set<std::string>{"A.MTX", "B.MTX"}));
  fs::remove(dir / "A.MTX");
  EXPECT_EQ(Names(shared), (std::set<std::string>{"B.MTX"}));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rlx::batch
