#pragma once
#include <cstddef>
#include <vector>

namespace rlx::program {

// A numeric array with bounds 0..bound1 and 0..bound2, all elements 0 when created.
struct NumericArray {
  int bound1 = -1;
  int bound2 = -1;
  std::vector<double> values;
  double& operator()(int a, int b) { return values[static_cast<size_t>(a) * (bound2 + 1) + b]; }
  double operator()(int a, int b) const { return values[static_cast<size_t>(a) * (bound2 + 1) + b]; }
};

}  // namespace rlx::program
