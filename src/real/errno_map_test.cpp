#include "real/errno_map.h"

#include <gtest/gtest.h>

namespace rlx::real {
namespace {

// What each errno shows the user is checked through the whole run
// (tests/program_runs/host_failure_test.cpp); this is the one value that is no failure at all.
TEST(ErrnoMapTest, NoErrnoIsNoFailure) {
  EXPECT_EQ(FileErrorFromErrno(0, IoDirection::Reading), host::FileError::None);
  EXPECT_EQ(FileErrorFromErrno(0, IoDirection::Writing), host::FileError::None);
}

}  // namespace
}  // namespace rlx::real
