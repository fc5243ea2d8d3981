#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace rlx::pc { class Machine; }

namespace rlx::dosfiles {

// Counting, listing and testing files through the DOS directory search. Each call runs inside
// the error capture: a device failure gives the empty result, never a prompt or a stop.
// One instance for the whole run; calls do not nest.
class FileServices {
 public:
  explicit FileServices(pc::Machine& machine);
  ~FileServices();
  int16_t FileExists(const std::string& name);      // -1 when a file matches, else 0
  int16_t FileCount(const std::string& specification);
  // nameList[0] holds the specification; names go into elements 1 onward, never past the end.
  void ReadFileNames(std::span<std::string> nameList);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rlx::dosfiles
