#pragma once
// Lek's profile of each input, and the sweeps and quantiles it is made of. It takes the model,
// the data's used columns (rows × the model's inputs) and a RunPieces that shares the inputs
// out; it does not depend on the number of threads. std::invalid_argument for data of another
// width or a model that does not chain; std::bad_alloc when memory runs out.
#include <array>
#include <cstddef>
#include <vector>

#include "data_measures/dense_model.h"

namespace rlx::data_measures {

// Lek's profile: each input swept over `points` values from its minimum to its maximum, the
// others held at one of their quantiles, for each quantile in kProfileQuantiles.
inline constexpr std::array<double, 6> kProfileQuantiles = {0.0, 0.2, 0.4, 0.6, 0.8, 1.0};
struct Profile {
  size_t inputs = 0, outputs = 0, points = 0;
  std::vector<double> quantiles;  // [input][group]: the held values
  std::vector<double> x;          // [input][point]
  std::vector<double> value;      // [input][group][output][point]

  double Value(size_t input, size_t group, size_t output, size_t point) const {
    return value[((input * kProfileQuantiles.size() + group) * outputs + output) * points + point];
  }
};
Profile ProfileOf(const DenseModel& model, DataView data, size_t points, const RunPieces& run = RunInTurn);

// `points` values from low to high, the last high exactly: k × step + low, step = (high − low) /
// (points − 1), or (k / (points − 1)) × (high − low) + low where step is 0.
std::vector<double> Linspace(double low, double high, size_t points);
// The q quantile of the sorted values by linear interpolation between the order statistics
// around (n − 1) q.
double Quantile(const std::vector<double>& sorted, double q);

}  // namespace rlx::data_measures
