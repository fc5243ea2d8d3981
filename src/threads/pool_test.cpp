#include "threads/pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace rlx::threads {
namespace {

TEST(Pool, EveryPieceRunsOnceWhateverTheThreads) {
  for (unsigned threads : {1u, 2u, 5u}) {
    Pool pool(threads);
    for (size_t pieces : {0u, 1u, 3u, 1000u}) {
      std::vector<std::atomic<int>> calls(pieces);
      pool.Run(pieces, [&](size_t k) { ++calls[k]; });
      for (size_t k = 0; k < pieces; ++k) EXPECT_EQ(calls[k], 1) << threads << " threads, piece " << k;
    }
  }
}

TEST(Pool, UsesNoMoreThreadsThanAsked) {
  Pool pool(6);
  std::mutex mutex;
  std::set<std::thread::id> seen;
  pool.Run(200, [&](size_t) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::lock_guard lock(mutex);
    seen.insert(std::this_thread::get_id());
  }, 2);
  EXPECT_LE(seen.size(), 2u);
}

TEST(Pool, AFailureOnAHelperReachesTheCallerAndThePoolGoesOn) {
  Pool pool(4);
  std::atomic<size_t> ran{0};
  EXPECT_THROW(pool.Run(1000, [&](size_t k) {
                 ++ran;
                 if (k == 500) throw std::runtime_error("piece 500");
               }),
               std::runtime_error);
  EXPECT_LE(ran, 1000u);
  std::atomic<size_t> after{0};
  pool.Run(100, [&](size_t) { ++after; });
  EXPECT_EQ(after, 100u);
}

TEST(Pool, AJobInsideAPieceRunsOnItsCallersThread) {
  Pool pool(3);
  std::atomic<size_t> inner{0};
  pool.Run(8, [&](size_t) {
    const auto caller = std::this_thread::get_id();
    pool.Run(4, [&](size_t) {
      EXPECT_EQ(std::this_thread::get_id(), caller);
      ++inner;
    });
  });
  EXPECT_EQ(inner, 32u);
}

TEST(Pool, JobsFromTwoThreadsAtOnceBothFinish) {
  Pool pool(4);
  std::atomic<size_t> total{0};
  auto job = [&] {
    for (int round = 0; round < 50; ++round) pool.Run(64, [&](size_t) { ++total; });
  };
  std::thread other(job);
  job();
  other.join();
  EXPECT_EQ(total, 2u * 50 * 64);
}

}  // namespace
}  // namespace rlx::threads
