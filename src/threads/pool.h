#pragma once
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rlx::threads {

// Threads that share out the pieces of one job at a time; the calling thread works too. What a
// job computes must not depend on which thread takes which piece. The threads start with the
// first job that can use them, so a run that never needs them costs none.
class Pool {
 public:
  // threads: how many take part, the caller included (at least one).
  explicit Pool(unsigned threads);
  // Stops and joins every thread.
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // The process's one pool, of ThreadCap() threads.
  static Pool& Shared();

  unsigned threads() const { return threads_; }

  // Calls piece(k) for every k below pieces on at most `most` threads (0: all of the pool's),
  // and returns when every piece started has returned. A piece that throws stops the pieces not
  // yet started, and the first exception is rethrown here. A job asked for while another runs
  // (from another thread, or from inside a piece) runs on its caller's thread alone. Where the
  // system gives no more threads, the job runs on those there are.
  void Run(size_t pieces, const std::function<void(size_t)>& piece, unsigned most = 0);

 private:
  void Help(unsigned helper);
  void TakePieces(std::unique_lock<std::mutex>& lock);
  static void RunHere(size_t pieces, const std::function<void(size_t)>& piece);

  const unsigned threads_;
  std::mutex job_;  // held by the thread whose job the helpers share
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> helpers_;
  const std::function<void(size_t)>* piece_ = nullptr;
  size_t pieces_ = 0, next_ = 0, running_ = 0;
  unsigned helping_ = 0;  // how many helpers this job may wake
  unsigned long jobNumber_ = 0;
  std::exception_ptr failure_;
  bool stopping_ = false;
};

}  // namespace rlx::threads
