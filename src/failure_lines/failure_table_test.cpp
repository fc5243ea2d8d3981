#include "failure_lines/failure_table.h"

#include <gtest/gtest.h>

#include <set>

namespace rlx::failure_lines {
namespace {

TEST(FailureTableTest, EveryFailureHasANumberOfItsOwnAndAMessage) {
  std::set<int> numbers;
  for (const FailureEntry& entry : kFailureTable) {
    EXPECT_TRUE(numbers.insert(entry.number).second) << "number " << entry.number << " twice";
    EXPECT_FALSE(entry.message.empty()) << "number " << entry.number;
  }
}

}  // namespace
}  // namespace rlx::failure_lines
