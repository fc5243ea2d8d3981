#include "onnx/prefaulted_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "threads/pool.h"
#include "threads/thread_cap.h"

namespace rlx::onnx {
namespace {

constexpr size_t kParallelFrom = size_t{1} << 22;  // 32 MiB of doubles
// Past a few threads the kernel's page handling is the bottleneck, not the threads.
constexpr unsigned kFaultingThreads = 4;

}  // namespace

unsigned ThreadsFor(size_t weights) {
  if (weights < kParallelFrom) return 1;
  return std::min(threads::ThreadCap(), kFaultingThreads);
}

void ShareOut(size_t count, unsigned threads, const std::function<void(size_t first, size_t last)>& work) {
  threads::Pool::Shared().Run(threads, [&](size_t t) { work(count * t / threads, count * (t + 1) / threads); },
                              threads);
}

void FaultIn(void* data, size_t bytes, unsigned threads) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
  const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) / page * page;
  if (threads <= 1 || end <= start) return;
  ShareOut((end - start) / page, threads, [start, page](size_t first, size_t last) {
    madvise(reinterpret_cast<void*>(start + first * page), (last - first) * page, MADV_POPULATE_WRITE);
  });
#else
  (void)data, (void)bytes, (void)threads;
#endif
}

void ResizeOnFreshPages(std::vector<double>& values, size_t count, unsigned threads) {
  if (threads > 1 && values.capacity() < count) {
    values.reserve(count);
    // Only the reserved storage's pages, none of its elements.
    FaultIn(values.data(), count * sizeof(double), threads);
  }
  values.resize(count);
}

}  // namespace rlx::onnx
