// The native weight-text reader on 256 MB of weight text (100,000 inputs, 365 hidden units, 2
// outputs, seven-character columns), on a real disk with a warm cache, beside `wc -l` on the
// same file in one run. Each reading runs in a child process of its own, so that its peak
// resident size is its own; the bound it must keep is the arrays as doubles, the longest line
// and 16 MiB.
//
//   weight_text_figures [directory] [runs]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "native/weight_text.h"
#include "child_reading.h"
#include "timed_process.h"

// Handed to TimedRun, so that `wc` runs with the same environment variables as this program.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One hidden unit's line is 100,000 × 7 + 2 = 700,002 bytes, so 365 of them give 255.5 MB, nearly
// the whole file.
constexpr size_t kInputs = 100'000, kHidden = 365, kOutputs = 2;

void WriteLine(std::FILE* file, size_t columns, size_t seed) {
  std::string line;
  line.reserve(columns * 7 + 2);
  char column[16];
  for (size_t k = 0; k < columns; ++k) {
    // The remainder runs from 0 to 199,998, so values stay within -99.999 and 99.999 and fill
    // exactly seven characters, with no separator needed. For seed 1 and k 0, 104729 gives 104.729
    // - 99.999 = 4.730.
    const double value = static_cast<double>((k * 7919 + seed * 104729) % 199'999) / 1000.0 - 99.999;
    std::snprintf(column, sizeof column, "%7.3f", value);
    line += column;
  }
  line += "\r\n";
  std::fwrite(line.data(), 1, line.size(), file);
}

fs::path WriteWideFile(const fs::path& directory) {
  const fs::path path = directory / "WIDE.mtx";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fprintf(file, "a wide network      for the reader's figures\r\nweights matrix 3 %zu %zu %zu \r\n", kInputs, kHidden, kOutputs);
  for (size_t h = 0; h < kHidden; ++h) WriteLine(file, kInputs, h);
  std::fputs("\r\n", file);
  // Seeds go on from the hidden units' 0 to 364, so the output lines start from seeds of their
  // own, 365 and 366.
  for (size_t o = 0; o < kOutputs; ++o) WriteLine(file, kHidden, o + kHidden);
  std::fclose(file);
  return path;
}

ChildReading ReadWithThreads(const fs::path& path, unsigned threads) {
  return ReadInChild([&] {
    const rlx::native::Network network = rlx::native::ReadWeightTextFile(path.string(), {.threads = threads});
    return network.layers.size() == 2 && network.layers[0].values.size() == kInputs * kHidden;
  });
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path directory = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::current_path());
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const fs::path path = WriteWideFile(directory);
  const double megabytes = static_cast<double>(fs::file_size(path)) / 1e6;
  const double arraysMiB = static_cast<double>((kInputs * kHidden + kHidden * kOutputs) * sizeof(double)) / 1048576.0;
  const double boundMiB = arraysMiB + static_cast<double>(kInputs * 7 + 2) / 1048576.0 + 16.0;

  std::vector<double> wc, all, one;
  long peakAll = 0, peakOne = 0;
  for (int run = 0; run < runs; ++run) {
    wc.push_back(TimedRun({"wc", "-l", path.string()}, directory.string(), environ));
    const ChildReading a = ReadWithThreads(path, 0), b = ReadWithThreads(path, 1);
    all.push_back(a.seconds);
    one.push_back(b.seconds);
    peakAll = std::max(peakAll, a.peakKiB);
    peakOne = std::max(peakOne, b.peakKiB);
  }
  std::printf("%s: %.1f MB, %zu-%zu-%zu, median of %d runs\n", path.c_str(), megabytes, kInputs, kHidden, kOutputs, runs);
  std::printf("  wc -l                %7.3f s  %7.0f MB/s\n", Median(wc), megabytes / Median(wc));
  std::printf("  native, all threads  %7.3f s  %7.0f MB/s  peak %6.1f MiB\n", Median(all), megabytes / Median(all), static_cast<double>(peakAll) / 1024.0);
  std::printf("  native, one thread   %7.3f s  %7.0f MB/s  peak %6.1f MiB\n", Median(one), megabytes / Median(one), static_cast<double>(peakOne) / 1024.0);
  std::printf("  peak bound: arrays %.1f MiB + longest line + 16 MiB = %.1f MiB\n", arraysMiB, boundMiB);
  if (!std::getenv("KEEP")) fs::remove(path);
  return 0;
}
