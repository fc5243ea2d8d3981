#pragma once
#include <cstddef>
#include <functional>
#include <vector>

namespace rlx::onnx {

// How many threads share the work on a matrix of that many weights: one for a small one; for a
// large one a few, since what reading it waits for is mostly the kernel handing out fresh pages,
// and that goes faster from several threads at once.
unsigned ThreadsFor(size_t weights);

// Runs work(first, last) over [0, count) split in `threads` shares, the first in this thread.
void ShareOut(size_t count, unsigned threads, const std::function<void(size_t first, size_t last)>& work);

// Faults in the pages wholly inside [data, data + bytes) from `threads` threads, without touching
// what they hold; where the kernel cannot, the first write faults them in as ever.
void FaultIn(void* data, size_t bytes, unsigned threads);

// The vector holding `count` zeros, its pages faulted in by `threads` threads first.
void ResizeOnFreshPages(std::vector<double>& values, size_t count, unsigned threads);

}  // namespace rlx::onnx
