// ONNX models read by rlx's reader (models written into a scratch directory, warm cache).
//   BM_ReadLargeModel    a 400 MB float32 model, 100,000 inputs, 1,000 hidden units, 1 output,
//                        read alone in this process (bytes_per_second); its counters give the
//                        peak memory of one read in a process of its own beside the allowance
//                        (the file, the weights as doubles and 16 MiB)
//   BM_ReadSmallModel    a 784-256-128-10 float32 model (about 1 MB) read in this process
//   BM_NaiveSmallModel   the naive C++ program reading that model with the same library and
//                        writing its relevance as CSV, as a whole process: the yardstick for
//                        `rlx --format=csv` on the same file
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "onnx/read_onnx_model.h"
#include "onnx_model_writer.h"
#include "timed_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Removed again when the benchmark program ends.
struct ScratchDirectory {
  fs::path path;
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const fs::path& Directory() {
  static const ScratchDirectory directory{[] {
    fs::path dir = fs::temp_directory_path() / ("rlx-onnx-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
  }()};
  return directory.path;
}

std::string Model(const char* name, const std::vector<int64_t>& sizes) {
  const std::string path = (Directory() / name).string();
  if (!fs::exists(path) && !WriteDenseModel(path, sizes)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  return path;
}

const std::vector<int64_t> kLarge{100000, 1000, 1}, kSmall{784, 256, 128, 10};

// The peak resident memory of one read in a fresh process (this program, asked to read once).
long PeakKibOfOneRead(const std::string& path) {
  std::vector<char*> argv{const_cast<char*>("/proc/self/exe"), const_cast<char*>("--read-once"), const_cast<char*>(path.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

void ReadModel(benchmark::State& state, const std::string& path) {
  size_t weights = 0;
  for (auto _ : state) {
    rlx::network::Network network = rlx::onnx::ReadOnnxModel(path);
    benchmark::DoNotOptimize(network.layers.data());
    // Giving the memory back is not part of the reading.
    state.PauseTiming();
    weights = 0;
    for (const auto& layer : network.layers) weights += layer.values.size();
    network = {};
    state.ResumeTiming();
  }
  const auto bytes = static_cast<int64_t>(fs::file_size(path));
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["weights"] = static_cast<double>(weights);
  state.counters["file_MiB"] = static_cast<double>(bytes) / 1048576.0;
}

void BM_ReadLargeModel(benchmark::State& state) {
  const std::string path = Model("large.onnx", kLarge);
  ReadModel(state, path);
  const double fileMiB = static_cast<double>(fs::file_size(path)) / 1048576.0;
  const double doublesMiB = state.counters["weights"] * 8.0 / 1048576.0;
  state.counters["peak_MiB"] = static_cast<double>(PeakKibOfOneRead(path)) / 1024.0;
  state.counters["allowed_MiB"] = fileMiB + doublesMiB + 16.0;
}
BENCHMARK(BM_ReadLargeModel)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ReadSmallModel(benchmark::State& state) { ReadModel(state, Model("small.onnx", kSmall)); }
BENCHMARK(BM_ReadSmallModel)->Unit(benchmark::kMillisecond);

void BM_NaiveSmallModel(benchmark::State& state) {
  const std::string path = Model("small.onnx", kSmall);
  for (auto _ : state) {
    const double seconds = TimedRun({NAIVE_ONNX_BINARY, path}, Directory().string(), environ);
    if (seconds < 0) state.SkipWithError("the naive program failed");
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_NaiveSmallModel)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--read-once") {
    try {
      benchmark::DoNotOptimize(rlx::onnx::ReadOnnxModel(argv[2]).sizes.data());
      return 0;
    } catch (const rlx::network::ReadFailure& failure) {
      std::fprintf(stderr, "%s\n", failure.what());
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
