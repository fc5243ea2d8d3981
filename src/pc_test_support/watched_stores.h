#pragma once
#include <cstdint>
#include <functional>
#include <utility>

#include "pc/store_observer.h"

namespace rlx::fakes {

// Calls a watcher after every byte stored in the range [first, last] (linear). One watcher at a
// time; Stop removes it.
class WatchedStores : public pc::StoreObserver {
 public:
  void Watch(uint32_t first, uint32_t last, std::function<void(uint32_t linear)> watcher) {
    first_ = first;
    last_ = last;
    watcher_ = std::move(watcher);
  }
  void Stop() { watcher_ = nullptr; }

  void Stored(uint32_t linear) override {
    if (watcher_ && linear >= first_ && linear <= last_) watcher_(linear);
  }

 private:
  uint32_t first_ = 1, last_ = 0;
  std::function<void(uint32_t)> watcher_;
};

}  // namespace rlx::fakes
