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

// Every byte of a word reaches the observer, each under its own (wrapped) address.
TEST(MemoryTest, TheObserverIsToldOfEveryByteStored) {
  struct Log : StoreObserver {
    void Stored(uint32_t linear) override { seen.push_back(linear); }
    std::vector<uint32_t> seen;
  } log;
  Memory memory(&log);
  memory.Write16(0xB800, 0x0000, 0x0741);
  memory.Write16(0x2000, 0xFFFF, 0xBEEF);
  memory.WriteLinear(Memory::kSize + 5, 1);
  EXPECT_EQ(log.seen, (std::vector<uint32_t>{0xB8000, 0xB8001, 0x2FFFF, 0x20000, 5}));
}

}  // namespace
}  // namespace rlx::pc
