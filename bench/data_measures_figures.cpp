// The measures from data, computed in memory, beside the Python a user would write for them
// (bench/data_measures_yardstick.py) on the same network and data with the same number of
// threads: sensitivity over 100,000 rows × 30 inputs of a 30-64-32-3 tanh/tanh/softmax network,
// integrated gradients with 50 steps over 10,000 rows, permutation importance with 5 repeats over
// 100,000 rows. Usage: data_measures_figures [THREADS [RUNS]] (default 1 thread, 10 runs); the
// figures are the medians of the runs (of a third of them for the permutation).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "data_measures/derivatives.h"
#include "data_measures/integrated_gradients.h"
#include "data_measures/permutation.h"
#include "native/workers.h"
#include "scratch_directory.h"

namespace {

using rlx::data_measures::Activation;
using rlx::data_measures::DataView;
using rlx::data_measures::DenseModel;

constexpr size_t kRows = 100000, kIgRows = 10000, kSteps = 50, kRepeats = 5;
const std::vector<size_t> kSizes = {30, 64, 32, 3};

template <typename Work>
double MedianSeconds(int runs, Work work) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times.size() % 2 == 1 ? times[times.size() / 2] : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
}

void WriteDoubles(const std::filesystem::path& path, const std::vector<double>& values) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(double)));
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 1u;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 10;
  std::mt19937_64 engine(20270103);
  std::normal_distribution<double> normal;
  DenseModel model;
  for (size_t k = 0; k + 1 < kSizes.size(); ++k) {
    const double scale = 1.0 / std::sqrt(static_cast<double>(kSizes[k]));
    rlx::native::WeightMatrix weights{kSizes[k + 1], kSizes[k], std::vector<double>(kSizes[k + 1] * kSizes[k])};
    for (double& w : weights.values) w = scale * normal(engine);
    std::vector<double> bias(kSizes[k + 1]);
    for (double& b : bias) b = 0.1 * normal(engine);
    model.layers.push_back({weights, bias, {k + 2 < kSizes.size() ? Activation::kTanh : Activation::kSoftmax}});
  }
  std::vector<double> x(kRows * kSizes[0]), y(kRows);
  for (double& value : x) value = normal(engine);
  const DataView data{x.data(), kRows, kSizes[0]};
  {
    // The targets: the network's classes, a fifth of them replaced by chance.
    const std::vector<double> outputs = rlx::data_measures::Outputs(model, data);
    for (size_t r = 0; r < kRows; ++r) {
      const double* row = outputs.data() + r * 3;
      y[r] = static_cast<double>(std::max_element(row, row + 3) - row);
      if (engine() % 5 == 0) y[r] = static_cast<double>(engine() % 3);
    }
  }

  rlx::native::Workers workers(threads);
  const rlx::data_measures::RunPieces run = [&workers](size_t pieces, const std::function<void(size_t)>& piece) {
    workers.Run(pieces, piece);
  };
  const DataView igData{x.data(), kIgRows, kSizes[0]};
  const std::vector<double> zeros(kSizes[0], 0.0);
  const double sensitivity = MedianSeconds(runs, [&] { rlx::data_measures::Derivatives(model, data, run); });
  const double ig = MedianSeconds(runs, [&] { rlx::data_measures::IntegratedGradientsOf(model, igData, zeros, kSteps, run); });
  const double permutation = MedianSeconds(std::max(1, runs / 3), [&] {
    rlx::data_measures::PermutationImportanceOf(model, data, {y.data(), kRows, 1},
                                                rlx::data_measures::Score::kAccuracy, kRepeats, 0, run);
  });

  ScratchDirectory scratch{std::filesystem::temp_directory_path() / ("rlx-data-measures-" + std::to_string(getpid()))};
  std::filesystem::create_directories(scratch.path);
  {
    std::ofstream sizes(scratch.path / "sizes.txt");
    sizes << kSizes.size() - 1;
    for (size_t size : kSizes) sizes << ' ' << size;
    sizes << ' ' << kRows << ' ' << kIgRows << ' ' << kRows << ' ' << kSteps << ' ' << kRepeats << '\n';
  }
  for (size_t k = 0; k < model.layers.size(); ++k) {
    WriteDoubles(scratch.path / ("w" + std::to_string(k)), model.layers[k].weights.values);
    WriteDoubles(scratch.path / ("b" + std::to_string(k)), model.layers[k].bias);
  }
  WriteDoubles(scratch.path / "x", x);
  WriteDoubles(scratch.path / "y", y);
  const std::string command = std::string(PYTHON_BINARY) + " " + YARDSTICK_SCRIPT + " " + scratch.path.string() + " " +
                              std::to_string(threads) + " " + std::to_string(runs);
  std::FILE* yardstick = popen(command.c_str(), "r");
  if (yardstick == nullptr) return 1;
  char line[256];
  std::vector<std::pair<std::string, double>> theirs;
  while (std::fgets(line, sizeof line, yardstick) != nullptr) {
    char name[64];
    double seconds = 0.0;
    if (std::sscanf(line, "%63s %lf", name, &seconds) == 2) theirs.emplace_back(name, seconds);
  }
  if (pclose(yardstick) != 0 || theirs.size() != 3) {
    std::fprintf(stderr, "the yardstick script failed: %s\n", command.c_str());
    return 1;
  }
  std::printf("%u thread(s), %ld cores; median seconds of the computation, data in memory\n", threads,
              sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("%-22s %10s %12s %8s\n", "measure", "rlx", "yardstick", "ratio");
  const double ours[] = {sensitivity, ig, permutation};
  const char* names[] = {"sensitivity", "integrated-gradients", "permutation"};
  for (size_t k = 0; k < 3; ++k) {
    std::printf("%-22s %10.4f %12.4f %8.3f   (%s)\n", names[k], ours[k], theirs[k].second, ours[k] / theirs[k].second,
                k == 2 ? "scikit-learn permutation_importance" : "PyTorch float64 autograd per output");
  }
  return 0;
}
