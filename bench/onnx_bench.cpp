// ONNX models read by rlx's reader, and whole `rlx --format=csv` processes on them beside the
// yardsticks (models written into a scratch directory, real files on disk, warm cache, side by
// side in one run).
//   BM_ReadLargeModel         a 400 MB float32 model, 100,000 inputs, 1,000 hidden units, 1
//                             output, read alone in this process (bytes_per_second); its counters
//                             give the peak memory of one read in a process of its own beside the
//                             allowance (the file, the weights as doubles and 16 MiB)
//   BM_ReadSmallModel         a 784-256-128-10 float32 model (about 1 MB) read in this process
//   BM_ReadActivationChain    a 16-16-16 model with a chain of 40,000 Relu nodes between its
//                             layers (about 1 MB), read in this process: well under a second
//   BM_SmallModelCsv/<program>  that model to CSV as a whole process: rlx, the naive C++ program
//                             (the same library, products in double), the Python script with
//                             onnx and NumPy (without OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE)
//   BM_LargeModelCsv/rlx      the 400 MB model read and evaluated to CSV as a whole process, with
//                             rlx's threads; MB/s, and peak memory beside the same allowance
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
#include "process_case.h"
#include "scratch_directory.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Directory() {
  static const ScratchDirectory directory{[] {
    fs::path dir = fs::temp_directory_path() / ("rlx-onnx-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
  }()};
  return directory.path;
}

std::string Model(const char* name, const std::vector<int64_t>& sizes, int activations = 1) {
  const std::string path = (Directory() / name).string();
  if (!fs::exists(path) && !WriteDenseModel(path, sizes, activations)) {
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
    rlx::native::Network network = rlx::onnx::ReadOnnxModel(path);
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

// A graph walked once however long: 40,000 Relu nodes (a 1 MB file) between two layers.
void BM_ReadActivationChain(benchmark::State& state) { ReadModel(state, Model("chain.onnx", {16, 16, 16}, 40000)); }
BENCHMARK(BM_ReadActivationChain)->Unit(benchmark::kMillisecond);

void BM_SmallModelCsv(benchmark::State& state, const std::string& program) {
  const std::string path = Model("small.onnx", kSmall);
  if (program == "rlx") TimeProcess(state, Directory().string(), {RLX_BINARY, "--format=csv", path});
  if (program == "naive") TimeProcess(state, Directory().string(), {NAIVE_ONNX_BINARY, path});
  if (program == "python") {
    TimeProcess(state, Directory().string(), {PYTHON_BINARY, ONNX_PYTHON_SCRIPT, path}, {}, {"OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE"});
  }
}
BENCHMARK_CAPTURE(BM_SmallModelCsv, rlx, "rlx")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_SmallModelCsv, naive, "naive")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_SmallModelCsv, python, "python")->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_LargeModelCsv(benchmark::State& state) {
  const std::string path = Model("large.onnx", kLarge);
  const ProcessFigures figures = TimeProcess(state, Directory().string(), {RLX_BINARY, "--format=csv", path});
  if (figures.status != 0) return;
  const auto bytes = static_cast<double>(fs::file_size(path));
  const double weights = static_cast<double>(kLarge[0] * kLarge[1] + kLarge[1] * kLarge[2]);
  state.counters["MB_per_s"] = bytes / 1e6 / figures.seconds;
  state.counters["peak_MiB"] = static_cast<double>(figures.peakKiB) / 1024.0;
  state.counters["allowed_MiB"] = (bytes + weights * 8.0) / 1048576.0 + 16.0;
}
BENCHMARK(BM_LargeModelCsv)->Name("BM_LargeModelCsv/rlx")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--read-once") {
    try {
      benchmark::DoNotOptimize(rlx::onnx::ReadOnnxModel(argv[2]).sizes.data());
      return 0;
    } catch (const rlx::native::ReadFailure& failure) {
      std::fprintf(stderr, "%s\n", failure.what());
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
