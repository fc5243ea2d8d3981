// One `rlx --format=csv` call over every small network of one folder on the local disk, for
// folders of 1,000, 10,000 and 100,000 networks, beside a Python loop with NumPy over the same
// files, in one run with a warm cache. Prints one line per folder: the median whole-process time
// of each, the cost per file, and rlx's cost per file against the 1,000-file figure.
//
//   folder_figures RLX PYTHON SCRIPT [runs]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_directory.h"
#include "timed_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The network of examples/TINY.mtx: two inputs, four hidden units, one output.
constexpr const char* kSmallNetwork =
    "NETHERLOOM simulator      trained weight matrix\r\n"
    "run 17      epochs 5000      final error 0.0093\r\n"
    "weights matrix 3 2 4 1 \r\n"
    " -7.240  6.879\r\n  5.223 -4.850\r\n  3.301  2.954\r\n -1.012  0.775\r\n\r\n"
    "  8.144 -6.502  4.037 -2.890\r\n";

// `count` networks under the long names a training script writes, which the DOS names by alias.
std::vector<std::string> MakeFolder(const fs::path& folder, int count) {
  fs::create_directories(folder);
  std::vector<std::string> names;
  char name[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "network_%06d.mtx", i);
    std::ofstream(folder / name, std::ios::binary) << kSmallNetwork;
    names.emplace_back(name);
  }
  return names;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double MedianSeconds(const std::vector<std::string>& command, const fs::path& folder, int runs) {
  TimedRun(command, folder.string(), environ);  // warm-up: the cache and the page tables
  std::vector<double> seconds;
  for (int k = 0; k < runs; ++k) seconds.push_back(TimedRun(command, folder.string(), environ));
  return Median(seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: folder_figures RLX PYTHON SCRIPT [runs]\n");
    return 2;
  }
  const std::string rlx = argv[1], python = argv[2], script = argv[3];
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
  // 100,000 names on one command line need more room than the default stack limit leaves for
  // arguments (a quarter of it); the children inherit the larger limit.
  rlimit stack{};
  getrlimit(RLIMIT_STACK, &stack);
  stack.rlim_cur = std::min<rlim_t>(stack.rlim_max, rlim_t{256} << 20);
  setrlimit(RLIMIT_STACK, &stack);
  char pattern[] = "/var/tmp/rlx-folder-figures-XXXXXX";  // a local disk, not a memory file system
  if (mkdtemp(pattern) == nullptr) return 1;
  const ScratchDirectory root{pattern};
  std::printf("%-8s %12s %12s %14s %14s %10s\n", "networks", "rlx s", "numpy s", "rlx us/file", "numpy us/file",
              "rlx/1000");
  double firstPerFile = 0;
  for (const int count : {1'000, 10'000, 100'000}) {
    const fs::path folder = root.path / std::to_string(count);
    std::vector<std::string> command{rlx, "--format=csv"};
    for (std::string& name : MakeFolder(folder, count)) command.push_back(std::move(name));
    usleep(200'000);  // a folder just written may still change its times: let it settle, as a user's has
    const double rlxSeconds = MedianSeconds(command, folder, runs);
    const double numpySeconds = MedianSeconds({python, script, "."}, folder, count >= 100'000 ? 1 : runs);
    const double perFile = 1e6 * rlxSeconds / count;
    if (firstPerFile == 0) firstPerFile = perFile;
    std::printf("%-8d %12.3f %12.3f %14.1f %14.1f %10.2f\n", count, rlxSeconds, numpySeconds, perFile,
                1e6 * numpySeconds / count, perFile / firstPerFile);
    std::fflush(stdout);
    fs::remove_all(folder);
  }
  return 0;
}
