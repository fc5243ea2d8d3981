#include "data_measures/profile.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "data_measures/blocks.h"
#include "data_measures/passes.h"

namespace rlx::data_measures {

using passes::Matrix;

std::vector<double> Linspace(double low, double high, size_t points) {
  std::vector<double> x(points, low);
  if (points < 2) return x;
  const auto intervals = static_cast<double>(points - 1);
  const double delta = high - low, step = delta / intervals;
  for (size_t k = 0; k < points; ++k) {
    const auto position = static_cast<double>(k);
    x[k] = (step == 0.0 ? position / intervals * delta : position * step) + low;
  }
  x.back() = high;
  return x;
}

double Quantile(const std::vector<double>& sorted, double q) {
  const size_t n = sorted.size();
  const double index = static_cast<double>(n - 1) * q;
  const double below = std::floor(index);
  size_t previous = static_cast<size_t>(below), next = previous + 1;
  if (index >= static_cast<double>(n - 1)) previous = next = n - 1;
  if (index < 0.0) previous = next = 0;
  const double a = sorted[previous], b = sorted[next], t = index - below;
  // The two-sided form of the interpolation, exact at both ends.
  const double difference = b - a;
  return t >= 0.5 ? b - difference * (1.0 - t) : a + difference * t;
}

Profile ProfileOf(const DenseModel& model, DataView data, size_t points, const RunPieces& run) {
  blocks::CheckData(model, data);
  if (points < 2) throw std::invalid_argument("a profile needs at least two points");
  const size_t inputs = model.inputs(), outputs = model.outputs(), groups = kProfileQuantiles.size();
  Profile profile{inputs, outputs, points, std::vector<double>(inputs * groups), std::vector<double>(inputs * points),
                  std::vector<double>(inputs * groups * outputs * points)};
  RunGuarded(run, inputs, [&](size_t i) {
    std::vector<double> column(data.rows);
    for (size_t r = 0; r < data.rows; ++r) column[r] = data.Row(r)[i];
    std::sort(column.begin(), column.end());
    for (size_t g = 0; g < groups; ++g) profile.quantiles[i * groups + g] = Quantile(column, kProfileQuantiles[g]);
    const std::vector<double> x = Linspace(column.front(), column.back(), points);
    std::copy(x.begin(), x.end(), profile.x.begin() + static_cast<std::ptrdiff_t>(i * points));
  });
  RunGuarded(run, inputs, [&](size_t i) {
    const auto s = static_cast<Eigen::Index>(points);
    Matrix sweep(static_cast<Eigen::Index>(groups) * s, static_cast<Eigen::Index>(inputs));
    for (size_t g = 0; g < groups; ++g) {
      for (size_t j = 0; j < inputs; ++j) {
        sweep.block(static_cast<Eigen::Index>(g) * s, static_cast<Eigen::Index>(j), s, 1)
            .setConstant(profile.quantiles[j * groups + g]);
      }
      for (Eigen::Index k = 0; k < s; ++k) {
        sweep(static_cast<Eigen::Index>(g) * s + k, static_cast<Eigen::Index>(i)) =
            profile.x[i * points + static_cast<size_t>(k)];
      }
    }
    passes::Workspace work;
    passes::Forward(model, sweep, work, false);
    const Matrix& y = work.values.back();
    for (size_t g = 0; g < groups; ++g) {
      for (size_t o = 0; o < outputs; ++o) {
        for (size_t k = 0; k < points; ++k) {
          profile.value[((i * groups + g) * outputs + o) * points + k] =
              y(static_cast<Eigen::Index>(g * points + k), static_cast<Eigen::Index>(o));
        }
      }
    }
  });
  return profile;
}

}  // namespace rlx::data_measures
