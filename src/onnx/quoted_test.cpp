#include "onnx/quoted.h"

#include <gtest/gtest.h>

namespace rlx::onnx {
namespace {

// The bytes themselves are the shared rule's, tested with it; here only that the model's names
// go through it, quoted and cut.
TEST(Quoted, ShowsAModelsNamesByTheRuleOfEveryMessage) {
  EXPECT_EQ(Quoted("fc1"), "'fc1'");
  EXPECT_EQ(Quoted("\x1b[2J\xc2\x9b"), "'\\x1b[2J\\xc2\\x9b'");
  EXPECT_EQ(Quoted(std::string(10'000'000, 'n')), "'" + std::string(24, 'n') + "'...");
  EXPECT_EQ(Printable("com.example.Op\x07"), "com.example.Op\\x07");
}

}  // namespace
}  // namespace rlx::onnx
