// `rlx --format=csv --measure=sensitivity --data=FILE` over 100,000 rows of 30 inputs (a CSV of
// about 76 MB, every value written with 19 digits) of a 30-64-32-3 tanh/tanh/softmax network, beside the PyTorch script a user would
// write (bench/sensitivity_yardstick.py: float64, autograd per output, the data read with numpy),
// as whole processes in turn with a warm cache. Prints the median seconds of each, their ratio,
// and rlx's peak memory beside that of `rlx --version`.
//
//   sensitivity_figures RLX PYTHON SCRIPT [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "measured_process.h"
#include "scratch_directory.h"
#include "weight_text.h"

namespace {

namespace fs = std::filesystem;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool WriteData(const fs::path& path, size_t rows, size_t inputs) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  for (size_t i = 0; i < inputs; ++i) std::fprintf(file, "%sx%zu", i > 0 ? "," : "", i + 1);
  std::fputs("\n", file);
  uint64_t state = 20270103;
  for (size_t r = 0; r < rows; ++r) {
    for (size_t i = 0; i < inputs; ++i) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      const double value = static_cast<double>(state >> 11) / 9007199254740992.0 * 2.0 - 1.0;
      std::fprintf(file, "%s%.18e", i > 0 ? "," : "", value);
    }
    std::fputs("\n", file);
  }
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: sensitivity_figures RLX PYTHON SCRIPT [runs]\n");
    return 2;
  }
  const std::string rlx = argv[1], python = argv[2], script = argv[3];
  const int runs = argc > 4 ? std::atoi(argv[4]) : 5;
  ScratchDirectory scratch{fs::temp_directory_path() / ("rlx_sensitivity_" + std::to_string(getpid()))};
  fs::create_directories(scratch.path);
  const std::string dir = scratch.path.string();
  if (!WriteWeightText(dir + "/NET.mtx", {30, 64, 32, 3}, 7) || !WriteData(scratch.path / "data.csv", 100000, 30)) {
    std::perror(dir.c_str());
    return 1;
  }
  const std::vector<std::string> rlxRun = {rlx, "--format=csv", "--measure=sensitivity", "--data=data.csv",
                                           "--activations=tanh,tanh,softmax", "NET.mtx"};
  const std::vector<std::string> torchRun = {python, script, "NET.mtx", "data.csv", "tanh,tanh,softmax"};
  std::vector<double> rlxSeconds, torchSeconds, ratios;
  long rlxPeak = 0;
  for (int k = 0; k <= runs; ++k) {  // the first of each warms the cache
    const ProcessFigures a = MeasuredRun(rlxRun, dir), b = MeasuredRun(torchRun, dir);
    if (a.status != 0 || b.status != 0) {
      std::fprintf(stderr, "a run failed: %s %s\n", a.firstError.c_str(), b.firstError.c_str());
      return 1;
    }
    if (k == 0) continue;
    rlxSeconds.push_back(a.seconds);
    torchSeconds.push_back(b.seconds);
    ratios.push_back(a.seconds / b.seconds);
    rlxPeak = std::max(rlxPeak, a.peakKiB);
  }
  const ProcessFigures version = MeasuredRun({rlx, "--version"}, dir);
  std::printf("data: %.1f MB, 100000 rows x 30 inputs; network 30-64-32-3 tanh/tanh/softmax\n",
              static_cast<double>(fs::file_size(scratch.path / "data.csv")) / 1e6);
  std::printf("rlx --measure=sensitivity: %.3f s median; PyTorch script: %.3f s; ratio %.3f (median of pairs)\n",
              Median(rlxSeconds), Median(torchSeconds), Median(ratios));
  std::printf("rlx peak memory %.1f MiB, rlx --version %.1f MiB: %.1f MiB for the run (the used columns as doubles: %.1f MiB)\n",
              static_cast<double>(rlxPeak) / 1024.0, static_cast<double>(version.peakKiB) / 1024.0,
              static_cast<double>(rlxPeak - version.peakKiB) / 1024.0,
              100000.0 * 30 * 8 / 1048576.0);
  return 0;
}
