/*
 * Run publishes one job under mutex_, wakes the helpers and takes pieces beside them, then waits
 * until the last piece has returned. The lock is released while a piece runs, so pieces can
 * overlap.
 */
#include "network/workers.h"

#include <algorithm>

namespace rlx::network {

Workers::Workers(unsigned threads)
    : threads_(threads != 0 ? threads : std::clamp(std::thread::hardware_concurrency(), 1u, 8u)) {}

Workers::~Workers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void Workers::TakePieces(std::unique_lock<std::mutex>& lock) {
  while (next_ < pieces_) {
    const size_t k = next_++;
    ++running_;
    lock.unlock();
    (*piece_)(k);
    lock.lock();
    --running_;
  }
  if (running_ == 0) done_.notify_all();
}

void Workers::Help() {
  std::unique_lock lock(mutex_);
  unsigned long seen = 0;
  for (;;) {
    // A helper that missed the wake-up still finds job_ changed, and does not take up the same job
    // twice.
    wake_.wait(lock, [&] { return stopping_ || job_ != seen; });
    if (stopping_) return;
    seen = job_;
    TakePieces(lock);
  }
}

void Workers::Run(size_t pieces, const std::function<void(size_t)>& piece) {
  if (threads_ == 1 || pieces < 2) {
    for (size_t k = 0; k < pieces; ++k) piece(k);
    return;
  }
  while (helpers_.size() + 1 < threads_) helpers_.emplace_back([this] { Help(); });
  std::unique_lock lock(mutex_);
  piece_ = &piece;
  pieces_ = pieces;
  next_ = 0;
  ++job_;
  wake_.notify_all();
  TakePieces(lock);
  // piece_ points at the caller's function, so returning while a helper still runs it would leave
  // that helper a dangling pointer.
  done_.wait(lock, [&] { return next_ == pieces_ && running_ == 0; });
  piece_ = nullptr;
  pieces_ = 0;
}

}  // namespace rlx::network
