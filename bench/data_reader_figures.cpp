// The data reader on CSV files of 100,000 rows x 30 inputs with an id column and a class name
// (60 and 78 MB, see WriteData), on a real disk
// with a warm cache, beside `wc -c` (which only asks the size), `cat` to /dev/null and NumPy's
// loadtxt on the same file in one run. Each reading runs in a child process of its own, so that
// its peak resident size is its own; the bound it must keep is the used columns as doubles and
// 64 MiB.
//
//   data_reader_figures [directory] [runs]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "child_reading.h"
#include "dataset/data_reader.h"
#include "timed_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kRows = 100'000, kInputs = 30;

// Numbers as a user's data holds them: Python's shortest round-trip text (pandas' to_csv), or
// NumPy's savetxt default, %.18e.
fs::path WriteData(const fs::path& directory, bool savetxt) {
  const fs::path path = directory / (savetxt ? "savetxt.csv" : "shortest.csv");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::string line = "id";
  for (size_t i = 0; i < kInputs; ++i) line += ",x" + std::to_string(i + 1);
  line += ",species\n";
  std::fputs(line.c_str(), file);
  std::mt19937_64 engine(7);
  std::normal_distribution<double> normal;
  const char* species[] = {"setosa", "versicolor", "virginica"};
  char number[40];
  for (size_t r = 0; r < kRows; ++r) {
    line = std::to_string(r);
    for (size_t i = 0; i < kInputs; ++i) {
      const double value = normal(engine);
      line += ',';
      if (savetxt) {
        std::snprintf(number, sizeof number, "%.18e", value);
        line += number;
      } else {
        const auto end = std::to_chars(number, number + sizeof number, value).ptr;
        line.append(number, end);
      }
    }
    line += ",";
    line += species[r % 3];
    line += "\n";
    std::fputs(line.c_str(), file);
  }
  std::fclose(file);
  return path;
}

ChildReading ReadFile(const fs::path& path) {
  return ReadInChild([&] {
    rlx::dataset::Wanted wanted;
    wanted.inputs = kInputs;
    for (size_t i = 0; i < kInputs; ++i) wanted.inputNames.push_back("x" + std::to_string(i + 1));
    wanted.targets = {"species"};
    const rlx::dataset::Data data = rlx::dataset::ReadData(path.string(), wanted, nullptr);
    return data.rows == kRows && data.values.size() == kRows * kInputs;
  });
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path directory = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::current_path());
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const double boundMiB = static_cast<double>(kRows * kInputs * sizeof(double)) / 1048576.0 + 64.0;
  const bool python = std::getenv("NO_NUMPY") == nullptr;
  for (const bool savetxt : {false, true}) {
    const fs::path path = WriteData(directory, savetxt);
    const double megabytes = static_cast<double>(fs::file_size(path)) / 1e6;
    const std::string catToNull = "cat '" + path.string() + "' > /dev/null";
    const std::string loadtxt = "import numpy; numpy.loadtxt('" + path.string() +
                                "', delimiter=',', skiprows=1, usecols=range(1, " + std::to_string(kInputs + 1) + "))";
    std::vector<double> wc, cat, numpy, reader;
    long peak = 0;
    TimedRun({"cat", path.string()}, directory.string(), environ);  // warms the cache
    for (int run = 0; run < runs; ++run) {
      wc.push_back(TimedRun({"wc", "-c", path.string()}, directory.string(), environ));
      cat.push_back(TimedRun({"sh", "-c", catToNull}, directory.string(), environ));
      if (python && run == 0)
        numpy.push_back(TimedRun({"/usr/bin/python3", "-c", loadtxt}, directory.string(), environ));
      const ChildReading r = ReadFile(path);
      reader.push_back(r.seconds);
      peak = std::max(peak, r.peakKiB);
    }
    std::printf("%s (%s): %.1f MB, %zu rows x %zu inputs, an id and a class name, median of %d runs\n", path.c_str(),
                savetxt ? "%.18e" : "shortest round trip", megabytes, kRows, kInputs, runs);
    std::printf("  wc -c                  %7.3f s\n", Median(wc));
    std::printf("  cat > /dev/null        %7.3f s  %7.0f MB/s\n", Median(cat), megabytes / Median(cat));
    if (!numpy.empty()) std::printf("  numpy.loadtxt (1 run)  %7.3f s  %7.0f MB/s\n", numpy[0], megabytes / numpy[0]);
    std::printf("  data reader            %7.3f s  %7.0f MB/s  peak %6.1f MiB\n", Median(reader),
                megabytes / Median(reader), static_cast<double>(peak) / 1024.0);
    std::printf("  peak bound: the used columns as doubles + 64 MiB = %.1f MiB\n", boundMiB);
    if (!std::getenv("KEEP")) fs::remove(path);
  }
  return 0;
}
