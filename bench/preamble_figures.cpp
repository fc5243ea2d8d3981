// The preamble scan through the user's path: a weight file whose weights line follows 300 MB of
// preamble (lines of 70 characters), on disk, read by a whole `rlx --format=csv FILE` process,
// beside `wc -l` on the same file, in one run with a warm cache. Prints the median of the runs
// of each and their ratio.
//
//   preamble_figures RLX_BINARY [runs] [directory]
// The file is written under the directory (the system's temporary directory by default) and
// removed at the end.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "timed_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr size_t kPreambleBytes = 300'000'000;
constexpr size_t kLineLength = 70;  // characters, before the CR LF

// Preamble lines of 70 characters, each with the blanks a preamble line needs, then a network
// of three inputs, two hidden units and one output.
void WriteWeightFile(const fs::path& file) {
  std::string line = "epoch 000000 error 0.000000 rate 0.100000 momentum 0.900000 seed ";
  line.resize(kLineLength, 'x');
  line += "\r\n";
  std::string block;
  for (int k = 0; k < 1000; ++k) block += line;
  std::ofstream out(file, std::ios::binary);
  for (size_t written = 0; written < kPreambleBytes; written += block.size()) out << block;
  out << "weights 0 3 3 2 1 \r\n"
      << " 0.5000-0.2500 1.0000\r\n"
      << "-1.0000 0.7500 0.1250\r\n"
      << "\r\n"
      << " 2.0000-0.5000\r\n";
  if (!out) {
    std::fprintf(stderr, "preamble_figures: cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The median of `runs` timed runs; exits when one fails.
double MedianOf(const std::vector<std::string>& arguments, const fs::path& directory, int runs) {
  std::vector<double> times;
  for (int k = 0; k < runs; ++k) {
    const double seconds = TimedRun(arguments, directory.string(), environ);
    if (seconds < 0) {
      std::fprintf(stderr, "preamble_figures: %s failed\n", arguments[0].c_str());
      std::exit(1);
    }
    times.push_back(seconds);
  }
  return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: preamble_figures RLX_BINARY [runs] [directory]\n");
    return 2;
  }
  const std::string rlx = fs::absolute(argv[1]).string();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const fs::path root = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path();
  const fs::path directory = root / ("rlx-preamble-" + std::to_string(getpid()));
  fs::create_directories(directory);
  WriteWeightFile(directory / "PREAMBLE.mtx");
  MedianOf({"wc", "-l", "PREAMBLE.mtx"}, directory, 1);  // the file into the cache
  const double scan = MedianOf({rlx, "--format=csv", "PREAMBLE.mtx"}, directory, runs);
  const double count = MedianOf({"wc", "-l", "PREAMBLE.mtx"}, directory, runs);
  std::printf("preamble of %zu MB, median of %d runs: rlx --format=csv %.3f s, wc -l %.3f s, ratio %.1f\n",
              kPreambleBytes / 1'000'000, runs, scan, count, scan / count);
  fs::remove_all(directory);
  return 0;
}
