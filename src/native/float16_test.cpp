#include "native/float16.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace rlx::native {
namespace {

TEST(WidenFloat16Test, GivesEachKindOfValueExactly) {
  struct Case {
    uint16_t bits;
    double value;
  };
  for (const Case& c : {Case{0x0000, 0.0}, Case{0x3c00, 1.0}, Case{0xc000, -2.0}, Case{0x3555, 0x1.554p-2},
                        Case{0x7bff, 65504.0}, Case{0x0400, 0x1p-14}, Case{0x03ff, 0x1.ff8p-15}, Case{0x0001, 0x1p-24},
                        Case{0x7c00, INFINITY}, Case{0xfc00, -INFINITY}}) {
    EXPECT_EQ(std::bit_cast<uint64_t>(WidenFloat16(c.bits)), std::bit_cast<uint64_t>(c.value)) << std::hex << c.bits;
  }
  EXPECT_TRUE(std::signbit(WidenFloat16(0x8000)) && WidenFloat16(0x8000) == 0.0);
  EXPECT_TRUE(std::isnan(WidenFloat16(0x7e00)) && std::isnan(WidenFloat16(0xfc01)));
}

}  // namespace
}  // namespace rlx::native
