/*
 * Checks the memory's addressing, its reports to the observer, its bulk fill and the reuse of its
 * blocks. The fill and reuse tests compare the whole MiB, so a stray byte anywhere fails them. The
 * fill is measured against a plain loop of Write16, which serves as its definition.
 */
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
  // FFFFh x 16 + 10h = 100000h, one past the last byte, which wraps to 0. In the same way
  // FFFFh:FFFFh gives 10FFEFh, so 0FFEFh.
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
  // The observer gets the address after wrapping, 5, not the one passed in.
  memory.WriteLinear(Memory::kSize + 5, 1);
  EXPECT_EQ(log.seen, (std::vector<uint32_t>{0xB8000, 0xB8001, 0x2FFFF, 0x20000, 5}));
}

// Within a segment, across a segment's end, across the end of memory, and watched.
TEST(MemoryTest, AFillIsThatManyWordStores) {
  struct Case {
    uint16_t segment, offset;
    // The first and last cases take the bulk path. The second reaches its segment's end after 8
    // words and goes on at 2000h:0000h; the third reaches the end of memory after 8 words and goes
    // on at linear 0.
    uint32_t count;
  } cases[] = {{0xB800, 0x0000, 2000}, {0x2000, 0xFFF0, 20}, {0xFFFF, 0x0000, 20}, {0x0040, 0x0001, 1}};
  struct Count : StoreObserver {
    void Stored(uint32_t) override { ++stores; }
    int stores = 0;
  };
  for (const Case& c : cases) {
    Memory filled, stored;
    // The marker shows up a fill that runs one byte too far. The cast wraps its offset as the
    // fill's own offsets wrap: FFF0h + 40 becomes 0018h.
    filled.Write8(c.segment, static_cast<uint16_t>(c.offset + 2 * c.count), 0x11);  // just past the fill
    stored.Write8(c.segment, static_cast<uint16_t>(c.offset + 2 * c.count), 0x11);
    filled.Fill16(c.segment, c.offset, 0x0720, c.count);
    for (uint32_t k = 0; k < c.count; ++k) stored.Write16(c.segment, static_cast<uint16_t>(c.offset + 2 * k), 0x0720);
    EXPECT_EQ(std::vector<uint8_t>(filled.Data(), filled.Data() + Memory::kSize),
              std::vector<uint8_t>(stored.Data(), stored.Data() + Memory::kSize))
        << std::hex << c.segment << ":" << c.offset;
    Count count;
    Memory watched(&count);
    watched.Fill16(c.segment, c.offset, 0x0720, c.count);
    // Each word is reported as two bytes, so the first case expects 4000 reports.
    EXPECT_EQ(count.stores, static_cast<int>(2 * c.count));
  }
}

// The bytes of a memory that is gone are used again: nothing of what it held may show, whichever
// way it was stored.
TEST(MemoryTest, ANewMemoryIsAllZeroWhateverTheOnesBeforeItHeld) {
  const std::vector<uint8_t> zero(Memory::kSize, 0);
  MemoryBlocks blocks;
  for (int round = 0; round < 3; ++round) {
    {
      // Three memories live at once, so three blocks come back together, within the number
      // MemoryBlocks keeps, and the three fresh memories below take them all.
      Memory stored(nullptr, &blocks), filled(nullptr, &blocks), both(nullptr, &blocks);
      // A step of 997 is shorter than a 4096-byte page, so every page is written; starting at
      // round changes which bytes are hit.
      for (uint32_t linear = static_cast<uint32_t>(round); linear < Memory::kSize; linear += 997) {
        stored.WriteLinear(linear, 0xA5);
        both.WriteLinear(Memory::kSize - 1 - linear, 0x5A);
      }
      // 8000h words are exactly 64 KiB, the longest fill from offset 0 that still takes the bulk
      // path.
      filled.Fill16(0xB800, 0, 0x0720, 0x8000);
      // Bytes 0FFEh to 1001h lie in pages 0 and 1; were only the first marked, the second word
      // would survive into a fresh memory.
      filled.Fill16(0x0000, 0x0FFE, 0xFFFF, 2);  // across a page boundary
      both.Fill16(0x1000, 0x0001, 0x1234, 100);
    }
    const Memory fresh[3] = {Memory(nullptr, &blocks), Memory(nullptr, &blocks), Memory(nullptr, &blocks)};
    for (const Memory& memory : fresh) {
      EXPECT_EQ(std::vector<uint8_t>(memory.Data(), memory.Data() + Memory::kSize), zero) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace rlx::pc
