#pragma once
#include <cstdint>

namespace rlx::pc {

// Told of every byte stored into the PC's memory, after it is stored (linear address). The
// machine has none unless one is given to it.
class StoreObserver {
 public:
  virtual ~StoreObserver() = default;
  virtual void Stored(uint32_t linear) = 0;
};

}  // namespace rlx::pc
