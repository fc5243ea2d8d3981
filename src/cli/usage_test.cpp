#include "cli/usage.h"

#include <gtest/gtest.h>

#include <sstream>

namespace rlx::cli {
namespace {

// The manual is reached both where the package is installed and in a checkout of the sources.
TEST(UsageTest, HelpEndsWithBothWaysToTheManual) {
  EXPECT_TRUE(UsageText().ends_with("More in the manual: man rlx (installed), or man -l doc/rlx.1 (in a checkout)\n"));
}

TEST(UsageTest, TheSynopsisNamesTheShortOptions) {
  EXPECT_NE(UsageText().find("\n       rlx -h|--help | -V|--version\n"), std::string::npos);
}

// The usage must read in an 80-column terminal without a line wrapping.
TEST(UsageTest, EveryLineFitsEightyColumns) {
  std::istringstream text(UsageText());
  for (std::string line; std::getline(text, line);) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
}  // namespace rlx::cli
