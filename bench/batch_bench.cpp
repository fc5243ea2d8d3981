// Batch reports over real files: 1,000 networks of 818x9x9 in one directory (warm cache).
//   BM_InProcessReadAndCompute   the anchor: read + compute of one network from that disk
//                                 directory, in this process, through the emulated DOS
//   BM_BatchCsvPerNetwork        one `rlx --format=csv` process over all 1,000 files; the time
//                                 is per network
//   BM_WholeProcessOneFile       `rlx --format=csv FILE` as a whole process
//   BM_WholeProcessOneFileAlone  the same with the file alone in its directory
//   BM_NaiveProgramOneFile       the naive C++ program doing the same read and computation
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program/cycle.h"
#include "program/program.h"
#include "pc/machine.h"
#include "real/real_clock.h"
#include "real/real_file_system.h"
#include "pc_test_support/test_machine.h"
#include "scratch_directory.h"
#include "timed_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace host = rlx::host;
namespace real = rlx::real;
namespace pc = rlx::pc;
constexpr int kNetworks = 1000;

std::string WeightLine(int seed, int row, int columns) {
  std::string line;
  char column[16];
  for (int k = 1; k <= columns; ++k) {
    std::snprintf(column, sizeof column, "%7.4f", ((seed * 7 + row * 131 + k * 71) % 20000 - 10000) / 10000.0);
    line += column;
  }
  return line + "\r\n";
}

const fs::path& Directory() {
  static const ScratchDirectory directory{[] {
    fs::path dir = fs::temp_directory_path() / ("rlx-batch-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (int n = 0; n < kNetworks; ++n) {
      std::string file = "NETHERLOOM network, written for the benchmark, trained 0 epochs\r\n";
      file += "weights 0 3 818 9 9 \r\n";
      for (int h = 1; h <= 9; ++h) file += WeightLine(n, h, 818);
      file += "\r\n";
      for (int o = 1; o <= 9; ++o) file += WeightLine(n, 100 + o, 9);
      char name[16];
      std::snprintf(name, sizeof name, "N%04d.mtx", n);
      std::ofstream(dir / name, std::ios::binary) << file;
      if (n == 0) {
        fs::create_directories(dir / "alone");
        std::ofstream(dir / "alone" / name, std::ios::binary) << file;
      }
    }
    return dir;
  }()};
  return directory.path;
}

std::vector<std::string> Files() {
  std::vector<std::string> files;
  for (int n = 0; n < kNetworks; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "N%04d.mtx", n);
    files.push_back(name);
  }
  return files;
}

// Runs a program in the networks' directory; seconds taken.
double RunProcess(const std::vector<std::string>& arguments) {
  return TimedRun(arguments, Directory().string(), environ);
}

void BM_InProcessReadAndCompute(benchmark::State& state) {
  const std::vector<std::string> files = Files();
  real::RealFileSystem disk(Directory().string());
  rlx::fakes::TestMachine fakes;
  real::RealClock clock;
  pc::Machine machine(pc::HostServices{fakes.keys, fakes.display, disk, fakes.printer, clock, fakes.speaker, true, true});
  size_t next = 0;
  for (auto _ : state) {
    rlx::program::Program program(machine);
    program.fileName = files[next++ % files.size()];
    rlx::program::OpenNetwork(program);
    rlx::program::ReadNetwork(program);
    benchmark::DoNotOptimize(program.network.relevance(9, 818));
  }
}
BENCHMARK(BM_InProcessReadAndCompute)->Unit(benchmark::kMillisecond);

// Times each run of a whole process, the time shared out over the networks it evaluates.
void TimeRuns(benchmark::State& state, const std::vector<std::string>& arguments, const char* failure,
              int networks = 1) {
  for (auto _ : state) {
    const double seconds = RunProcess(arguments);
    if (seconds < 0) state.SkipWithError(failure);
    state.SetIterationTime(seconds / networks);
  }
}

void BM_BatchCsvPerNetwork(benchmark::State& state) {
  std::vector<std::string> arguments{RLX_BINARY, "--format=csv"};
  for (const std::string& file : Files()) arguments.push_back(file);
  TimeRuns(state, arguments, "rlx failed", kNetworks);
}
BENCHMARK(BM_BatchCsvPerNetwork)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WholeProcessOneFile(benchmark::State& state) {
  TimeRuns(state, {RLX_BINARY, "--format=csv", "N0000.mtx"}, "rlx failed");
}
BENCHMARK(BM_WholeProcessOneFile)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same file in a directory of its own: what the directory listings of the 1,000 cost.
void BM_WholeProcessOneFileAlone(benchmark::State& state) {
  TimeRuns(state, {RLX_BINARY, "--format=csv", "alone/N0000.mtx"}, "rlx failed");
}
BENCHMARK(BM_WholeProcessOneFileAlone)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NaiveProgramOneFile(benchmark::State& state) {
  TimeRuns(state, {NAIVE_BINARY, "N0000.mtx"}, "naive program failed");
}
BENCHMARK(BM_NaiveProgramOneFile)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
