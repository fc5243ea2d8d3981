/*
 * Checks escaping and both sides of the 80-byte limit.
 */
#include "numpy/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace rlx::numpy {
namespace {

TEST(PrintableTest, ShowsNoByteATerminalWouldObeyAndNoEndlessName) {
  using namespace std::literals;
  EXPECT_EQ(Printable("arr_0"), "arr_0");
  // The sv suffix keeps the embedded zero byte; a plain C string would end there.
  EXPECT_EQ(Printable("a\x1b[2J\0b\x7f\xc3\xa9"sv), "a\\x1b[2J\\x00b\\x7f\\xc3\\xa9");
  EXPECT_EQ(Printable(std::string(80, 'w')), std::string(80, 'w'));
  EXPECT_EQ(Printable(std::string(81, 'w')), std::string(80, 'w') + "...");
}

}  // namespace
}  // namespace rlx::numpy
