#include "cli/usage.h"

#include <gtest/gtest.h>

namespace rlx::cli {
namespace {

// The manual is reached both where the package is installed and in a checkout of the sources.
TEST(UsageTest, HelpEndsWithBothWaysToTheManual) {
  EXPECT_TRUE(UsageText().ends_with("More in the manual: man rlx (installed), or man -l doc/rlx.1 (in a checkout)\n"));
}

}  // namespace
}  // namespace rlx::cli
