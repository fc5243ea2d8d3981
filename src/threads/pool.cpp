#include "threads/pool.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "threads/thread_cap.h"

namespace rlx::threads {
namespace {

// Whether this thread is running a piece of some job: a job it asks for then runs on it alone.
thread_local bool inPiece = false;

struct InPiece {
  InPiece() : was(inPiece) { inPiece = true; }
  ~InPiece() { inPiece = was; }
  bool was;
};

}  // namespace

Pool::Pool(unsigned threads) : threads_(std::max(threads, 1u)) {}

Pool::~Pool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

Pool& Pool::Shared() {
  static Pool pool(ThreadCap());
  return pool;
}

void Pool::RunHere(size_t pieces, const std::function<void(size_t)>& piece) {
  for (size_t k = 0; k < pieces; ++k) piece(k);
}

void Pool::TakePieces(std::unique_lock<std::mutex>& lock) {
  while (next_ < pieces_) {
    const size_t k = next_++;
    ++running_;
    lock.unlock();
    std::exception_ptr failure;
    try {
      const InPiece running;
      (*piece_)(k);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    --running_;
    if (failure) {
      if (!failure_) failure_ = failure;
      next_ = pieces_;
    }
  }
  if (running_ == 0) done_.notify_all();
}

void Pool::Help(unsigned helper) {
  std::unique_lock lock(mutex_);
  unsigned long seen = 0;
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || (jobNumber_ != seen && helper < helping_); });
    if (stopping_) return;
    seen = jobNumber_;
    TakePieces(lock);
  }
}

void Pool::Run(size_t pieces, const std::function<void(size_t)>& piece, unsigned most) {
  const unsigned wanted = static_cast<unsigned>(std::min<size_t>(most == 0 ? threads_ : std::min(most, threads_), pieces));
  if (wanted < 2 || inPiece) return RunHere(pieces, piece);
  std::unique_lock job(job_, std::try_to_lock);
  if (!job.owns_lock()) return RunHere(pieces, piece);
  std::unique_lock lock(mutex_);
  try {
    while (helpers_.size() + 1 < wanted) {
      const auto helper = static_cast<unsigned>(helpers_.size());
      helpers_.emplace_back([this, helper] { Help(helper); });
    }
  } catch (const std::system_error&) {
    // No more threads to be had: those there are, and this one, do the job.
  } catch (const std::bad_alloc&) {
  }
  piece_ = &piece;
  pieces_ = pieces;
  next_ = 0;
  failure_ = nullptr;
  helping_ = wanted - 1;
  ++jobNumber_;
  wake_.notify_all();
  TakePieces(lock);
  done_.wait(lock, [&] { return next_ == pieces_ && running_ == 0; });
  piece_ = nullptr;
  pieces_ = 0;
  helping_ = 0;
  if (std::exception_ptr failure = std::exchange(failure_, nullptr)) std::rethrow_exception(failure);
}

}  // namespace rlx::threads
