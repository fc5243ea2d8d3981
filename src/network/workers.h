#pragma once
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rlx::network {

// A few threads that share out the pieces of one job at a time; the calling thread works too.
// What a job computes must not depend on which thread takes which piece. The threads start with
// the first job of more than one piece, so a reading that never needs them costs none.
class Workers {
 public:
  // threads: how many take part, the caller included; 0 for the machine's cores (at most 8).
  explicit Workers(unsigned threads = 0);
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  unsigned threads() const { return threads_; }
  // Calls piece(k) for every k below pieces, and returns when all have returned. A piece must
  // not throw.
  void Run(size_t pieces, const std::function<void(size_t)>& piece);

 private:
  void Help();
  void TakePieces(std::unique_lock<std::mutex>& lock);

  unsigned threads_;
  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(size_t)>* piece_ = nullptr;
  size_t pieces_ = 0, next_ = 0, running_ = 0;
  unsigned long job_ = 0;
  bool stopping_ = false;
};

}  // namespace rlx::network
