// Listing weight files in real directories on disk, beside `ls -f` on the same directory, in one
// run with a warm cache. Prints one line per directory: the median of the runs of each, and the
// growth of the peak resident size that listing 100,000 entries costs over an empty directory.
//
//   directory_figures [runs]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_search/file_services.h"
#include "pc/machine.h"
#include "real/real_file_system.h"
#include "pc_test_support/test_machine.h"
#include "timed_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// `count` entries: half long weight-file names, half short names of another extension.
fs::path MakeDirectory(const fs::path& root, const std::string& name, int count, bool allWeightFiles) {
  const fs::path directory = root / name;
  fs::create_directories(directory);
  char file[64];
  for (int i = 0; i < count; ++i) {
    if (allWeightFiles || i % 2 == 0) {
      std::snprintf(file, sizeof file, "experiment_%06d.mtx", i);
    } else {
      std::snprintf(file, sizeof file, "F%06d.CSV", i);
    }
    std::ofstream(directory / file) << "x";
  }
  return directory;
}

// FileCount and ReadFileNames of "*.mtx" on a fresh emulated PC, as the file list does them.
int ListWeightFiles(const fs::path& directory) {
  rlx::fakes::TestMachine fakes;
  rlx::real::RealFileSystem files(directory.string());
  rlx::pc::Machine machine(
      rlx::pc::HostServices{fakes.keys, fakes.display, files, fakes.printer, fakes.clock, fakes.speaker});
  rlx::file_search::FileServices services(machine);
  const int16_t count = services.FileCount("*.mtx");
  std::vector<std::string> list(static_cast<size_t>(count) + 1, std::string(12, ' '));
  list[0] = "*.mtx";
  services.ReadFileNames(list);
  return count;
}

double Milliseconds(Clock::duration elapsed) { return std::chrono::duration<double, std::milli>(elapsed).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double LsMilliseconds(const fs::path& directory) {
  return 1000.0 * TimedRun({"ls", "-f", directory.string()}, ".", environ);
}

long PeakKibibytes() {
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// In a child of its own, so that the peak belongs to this listing alone.
long PeakGrowthKibibytes(const fs::path& empty, const fs::path& directory) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    ListWeightFiles(empty);
    const long before = PeakKibibytes();
    ListWeightFiles(directory);
    const long growth = PeakKibibytes() - before;
    if (write(pipeEnds[1], &growth, sizeof growth) != sizeof growth) _exit(1);
    _exit(0);
  }
  close(pipeEnds[1]);
  long growth = -1;
  if (read(pipeEnds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  close(pipeEnds[0]);
  waitpid(child, nullptr, 0);
  return growth;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  char pattern[] = "/tmp/rlx-directory-figures-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  struct Directory {
    const char* label;
    fs::path path;
  };
  const fs::path empty = MakeDirectory(root, "empty", 0, false);
  const std::vector<Directory> directories = {
      {"10,000 entries, half long .mtx names", MakeDirectory(root, "ten-thousand", 10'000, false)},
      {"100,000 entries, half long .mtx names", MakeDirectory(root, "hundred-thousand", 100'000, false)},
      {"12,000 long .mtx names", MakeDirectory(root, "twelve-thousand", 12'000, true)},
  };
  usleep(200'000);  // a directory just written may still change its times: let it settle, as a user's has
  // First, while this process is still small: a child starts with its parent's peak.
  const long growth = PeakGrowthKibibytes(empty, directories[1].path);

  std::printf("%-40s %8s %14s %14s\n", "directory", "listed", "FileCount+Read", "ls -f");
  for (const Directory& d : directories) {
    ListWeightFiles(d.path);  // warm the cache
    LsMilliseconds(d.path);
    std::vector<double> ours, ls;
    int listed = 0;
    for (int run = 0; run < runs; ++run) {
      const auto start = Clock::now();
      listed = ListWeightFiles(d.path);
      ours.push_back(Milliseconds(Clock::now() - start));
      ls.push_back(LsMilliseconds(d.path));
    }
    std::printf("%-40s %8d %11.1f ms %11.1f ms\n", d.label, listed, Median(ours), Median(ls));
  }
  std::printf("peak resident growth for 100,000 entries over an empty directory: %.1f MiB\n",
              static_cast<double>(growth) / 1024.0);
  fs::remove_all(root);
  return 0;
}
