// Whole `rlx --format=csv` processes on networks beyond the PC's arrays, through the native
// path, beside the yardsticks (one run each, side by side, real files on disk, warm cache).
//   BM_DeepCsv/<shape>/<program>  784-128-10 and 784-256-128-10 to CSV: rlx, the naive C++
//                                 program (same read, products in double), the NumPy script
//                                 (run without OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE, which
//                                 would hold its BLAS back)
//   BM_LargeFile/<program>        256 MB of weight text (100,000 inputs, 365 hidden units, 2
//                                 outputs): rlx with its threads, rlx with RLX_THREADS=1, wc -l;
//                                 MB/s and peak memory beside the bound (the arrays as doubles,
//                                 the longest line and 16 MiB)
//   BM_Trainings/<mode>           1,000 trainings of a 64-32-10 network: --summary, and each file
//                                 (the summary's yardstick)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process_case.h"
#include "weight_text.h"

namespace {

namespace fs = std::filesystem;
constexpr int kTrainings = 1000;
const std::vector<size_t> kLargeShape{100000, 365, 2};
// Set on some machines to tame OpenBLAS; unset for the NumPy script alone.
const std::vector<std::string> kBlasHolds{"OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE"};

// Removed again when the benchmark program ends.
struct ScratchDirectory {
  fs::path path = fs::temp_directory_path() / ("rlx-native-bench-" + std::to_string(getpid()));
  ScratchDirectory() { fs::create_directories(path / "trainings"); }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const fs::path& Directory() {
  static const ScratchDirectory directory;
  return directory.path;
}

// Each file is written the first time a case needs it.
std::string NetworkFile(const std::string& name, const std::vector<size_t>& sizes, uint64_t seed = 1) {
  const fs::path path = Directory() / name;
  if (!fs::exists(path) && !WriteWeightText(path.string(), sizes, seed)) return {};
  return name;
}

std::vector<std::string> TrainingFiles() {
  std::vector<std::string> files;
  for (int k = 0; k < kTrainings; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "trainings/T%04d.mtx", k);
    files.push_back(NetworkFile(name, {64, 32, 10}, static_cast<uint64_t>(k) + 1));
  }
  return files;
}

std::vector<std::string> Program(const std::string& program, const std::string& file) {
  if (program == "rlx") return {RLX_BINARY, "--format=csv", file};
  if (program == "naive") return {NAIVE_DEEP_BINARY, file};
  return {NUMPY_PYTHON, NUMPY_SCRIPT, file};
}

void BM_DeepCsv(benchmark::State& state, std::vector<size_t> sizes, const std::string& program) {
  std::string name = "net";
  for (size_t size : sizes) name += "-" + std::to_string(size);
  const std::vector<std::string> removed = program == "numpy" ? kBlasHolds : std::vector<std::string>{};
  TimeProcess(state, Directory().string(), Program(program, NetworkFile(name + ".mtx", sizes)), {}, removed);
}
BENCHMARK_CAPTURE(BM_DeepCsv, 784_128_10/rlx, {784, 128, 10}, "rlx")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeepCsv, 784_128_10/naive, {784, 128, 10}, "naive")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeepCsv, 784_128_10/numpy, {784, 128, 10}, "numpy")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeepCsv, 784_256_128_10/rlx, {784, 256, 128, 10}, "rlx")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeepCsv, 784_256_128_10/naive, {784, 256, 128, 10}, "naive")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeepCsv, 784_256_128_10/numpy, {784, 256, 128, 10}, "numpy")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LargeFile(benchmark::State& state, const std::string& program) {
  const std::string file = NetworkFile("LARGE.mtx", kLargeShape);
  const auto bytes = static_cast<double>(fs::file_size(Directory() / file));
  const std::string directory = Directory().string();
  const std::vector<std::string> rlx{RLX_BINARY, "--format=csv", file};
  const ProcessFigures figures = program == "wc"           ? TimeProcess(state, directory, {"wc", "-l", file})
                                 : program == "rlx-1thread" ? TimeProcess(state, directory, rlx, {"RLX_THREADS=1"})
                                                            : TimeProcess(state, directory, rlx);
  if (figures.status != 0) return;
  state.counters["MB_per_s"] = bytes / 1e6 / figures.seconds;
  state.counters["peak_MiB"] = static_cast<double>(figures.peakKiB) / 1024.0;
  const double weights = static_cast<double>(kLargeShape[0] * kLargeShape[1] + kLargeShape[1] * kLargeShape[2]);
  const double longestLine = static_cast<double>(kLargeShape[0] * 7 + 2);
  state.counters["bound_MiB"] = (weights * 8 + longestLine) / (1024.0 * 1024.0) + 16;
}
BENCHMARK_CAPTURE(BM_LargeFile, rlx, "rlx")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LargeFile, rlx_one_thread, "rlx-1thread")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LargeFile, wc_l, "wc")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Trainings(benchmark::State& state, bool summary) {
  std::vector<std::string> arguments{RLX_BINARY, "--format=csv"};
  if (summary) arguments.push_back("--summary");
  for (const std::string& file : TrainingFiles()) arguments.push_back(file);
  TimeProcess(state, Directory().string(), arguments);
}
BENCHMARK_CAPTURE(BM_Trainings, summary, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_Trainings, each_file, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
