#include "pc/memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace rlx::pc {
namespace {

TEST(MemoryTest, SegmentAndOffsetMeetAtTheSameByte) {
  Memory memory;
  memory.Write8(0xB800, 0x0010, 0x41);
  EXPECT_EQ(memory.Read8(0xB801, 0x0000), 0x41);
  EXPECT_EQ(memory.ReadLinear(0xB8010), 0x41);
}

TEST(MemoryTest, AddressesWrapAtOneMebibyte) {
  Memory memory;
  memory.Write8(0xFFFF, 0x0010, 0x5A);
  EXPECT_EQ(memory.ReadLinear(0), 0x5A);
  EXPECT_EQ(Memory::Linear(0xFFFF, 0xFFFF), 0x0FFEFu);
}

TEST(MemoryTest, WordsAreLowByteFirst) {
  Memory memory;
  memory.Write16(0x0040, 0x004C, 0x1000);
  EXPECT_EQ(memory.Read8(0x0040, 0x004C), 0x00);
  EXPECT_EQ(memory.Read8(0x0040, 0x004D), 0x10);
  EXPECT_EQ(memory.Read16(0x0040, 0x004C), 0x1000);
}

TEST(MemoryTest, AWordAtTheLastOffsetWrapsWithinItsSegment) {
  Memory memory;
  memory.Write16(0x2000, 0xFFFF, 0xBEEF);
  EXPECT_EQ(memory.Read8(0x2000, 0xFFFF), 0xEF);
  EXPECT_EQ(memory.Read8(0x2000, 0x0000), 0xBE);
  EXPECT_EQ(memory.Read16(0x2000, 0xFFFF), 0xBEEF);
}

TEST(MemoryTest, TheWatcherSeesEveryByteWrittenInItsRangeOnly) {
  Memory memory;
  std::vector<uint32_t> seen;
  memory.WatchWrites(0xB8000, 0xB8FFF, [&](uint32_t linear) { seen.push_back(linear); });
  memory.Write16(0xB800, 0x0000, 0x0741);
  memory.Write8(0xB000, 0x0000, 1);  // below the range
  memory.Write8(0xB900, 0x0000, 1);  // above it
  memory.Write8(0xB8FF, 0x000F, 1);  // the last byte of it
  EXPECT_EQ(seen, (std::vector<uint32_t>{0xB8000, 0xB8001, 0xB8FFF}));

  memory.WatchWrites(0, 0, nullptr);
  memory.Write8(0xB800, 0x0000, 2);
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace rlx::pc
