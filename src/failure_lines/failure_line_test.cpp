#include "failure_lines/failure_line.h"

#include <gtest/gtest.h>

namespace rlx::failure_lines {
namespace {

TEST(FailureLineTest, TheMessageAndTheAddressInTheProgramsSpacing) {
  EXPECT_EQ(FailureLine(75, {0x1500, 0x0010}), "Path/File access error in module RLX      at address 1500:0010");
  EXPECT_EQ(FailureLine(61, {0x1500, 0x0030}), "Disk full in module RLX      at address 1500:0030");
  EXPECT_EQ(FailureLine(1, {0x1000, 0x0020}), "Unprintable error in module RLX      at address 1000:0020");
}

}  // namespace
}  // namespace rlx::failure_lines
