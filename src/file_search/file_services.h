#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "arithmetic/sixteen_bit.h"
#include "pc/memory.h"

namespace rlx::pc { class Machine; }

namespace rlx::file_search {

// Counting, listing and testing files through the DOS directory search. Each call runs inside
// the error capture: a device failure gives the empty result, never a prompt or a stop.
// One instance for the whole run; calls do not nest.
//
// DOS reads the name and writes the find record in the PC's memory, so the toolkit's data lives
// there, at a fixed place of its own: nameBuffer (65 bytes) at 0900h:0000h and findData (the
// 43-byte find record, the disk transfer area from the first service on) at 0900h:0050h.
class FileServices {
 public:
  static constexpr pc::FarPtr kNameBuffer{0x0900, 0x0000};
  static constexpr pc::FarPtr kFindData{0x0900, 0x0050};
  static constexpr uint16_t kSearchAttributes = 0x27;  // read-only, hidden, system, archive
  static constexpr int16_t kMaxCount = arithmetic::kLargestInteger;          // a larger count is capped here

  explicit FileServices(pc::Machine& machine);
  ~FileServices();
  int16_t FileExists(const std::string& name);      // -1 when a file matches, else 0
  int16_t FileCount(const std::string& pattern);
  // nameList[0] holds the pattern; names go into elements 1 onward, never past the end.
  // An element shorter than 12 characters ends the reading before it.
  void ReadFileNames(std::span<std::string> nameList);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rlx::file_search
