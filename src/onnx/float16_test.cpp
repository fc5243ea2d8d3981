/*
 * Checks WidenFloat16 against exact values: zeros, normal and subnormal numbers at the ends of
 * their ranges, infinities and a NaN.
 */
#include "onnx/float16.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rlx::onnx {
namespace {

TEST(WidenFloat16, EveryKindOfValueExactly) {
  const struct {
    uint16_t bits;
    double value;
  } cases[] = {
      {0x0000, 0.0},          {0x3c00, 1.0},   {0xc000, -2.0},           {0x3555, 1365.0 / 4096.0},
      {0x7bff, 65504.0},      {0x0400, 0x1p-14}, {0x0001, 0x1p-24},      {0x03ff, 0x3ffp-24},
      {0xfc00, -INFINITY},    {0x7c00, INFINITY},
  };
  for (const auto& c : cases) EXPECT_EQ(WidenFloat16(c.bits), c.value) << std::hex << c.bits;
  // Negative zero equals 0.0 and a NaN equals nothing, so neither can be checked in the table.
  EXPECT_TRUE(std::signbit(WidenFloat16(0x8000)));
  EXPECT_TRUE(std::isnan(WidenFloat16(0x7e00)));
}

}  // namespace
}  // namespace rlx::onnx
