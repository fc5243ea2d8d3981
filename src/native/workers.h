#pragma once
#include <cstddef>
#include <functional>

#include "threads/pool.h"

namespace rlx::native {

// A share of the process's one thread pool: the pieces of a job, on at most so many threads.
// What a job computes must not depend on which thread takes which piece.
class Workers {
 public:
  // threads: how many take part, the caller included; 0 for as many as the pool has.
  explicit Workers(unsigned threads = 0) : most_(threads) {}

  // Calls piece(k) for every k below pieces, and returns when all have returned; the first
  // exception a piece throws is rethrown here.
  void Run(size_t pieces, const std::function<void(size_t)>& piece) { threads::Pool::Shared().Run(pieces, piece, most_); }

 private:
  unsigned most_;
};

}  // namespace rlx::native
