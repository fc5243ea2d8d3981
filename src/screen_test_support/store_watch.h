#pragma once
// Helpers shared by the toolkit's tests: a watcher of stores into video memory and item lists.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pc/memory.h"
#include "pc_test_support/test_machine.h"

namespace rlx::screen::test {

inline constexpr uint32_t kVideoFirst = 0xB0000;
inline constexpr uint32_t kVideoLast = 0xBFFFF;

// Records every byte stored into video memory while it lives, tagged with the number of scripted
// keys still pending at that moment, so a test can tell the stores that followed each key.
class StoreWatch {
 public:
  explicit StoreWatch(fakes::TestMachine& t) : t_(t) {
    t_.stores.Watch(kVideoFirst, kVideoLast, [this](uint32_t linear) {
      addresses.push_back(linear);
      ++byPending[t_.keys.pending()];
    });
  }
  ~StoreWatch() { t_.stores.Stop(); }
  StoreWatch(const StoreWatch&) = delete;
  StoreWatch& operator=(const StoreWatch&) = delete;

  // Bytes stored while `pending` keys were left, i.e. after the key before them was read.
  int StoresWith(size_t pending) const {
    const auto it = byPending.find(pending);
    return it == byPending.end() ? 0 : it->second;
  }

  std::vector<uint32_t> addresses;
  std::map<size_t, int> byPending;

 private:
  fakes::TestMachine& t_;
};

// Element 0 is a placeholder; items 1 to count are "F0000001.MTX" and so on, 12 characters each.
inline std::vector<std::string> NumberedNames(int count) {
  std::vector<std::string> names{"*.mtx"};
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.MTX", i);
    names.emplace_back(name);
  }
  return names;
}

// Linear address of a cell's character byte on a page of 80 columns.
inline uint32_t CellAddress(uint16_t pageSegment, int row, int column) {
  return pc::Memory::Linear(pageSegment, static_cast<uint16_t>(((row - 1) * 80 + column - 1) * 2));
}

}  // namespace rlx::screen::test
