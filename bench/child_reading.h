#pragma once
// A reading run in a child process of its own, so that its peak resident size is its own, for
// the figures programs of the native readers.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

struct ChildReading {
  double seconds = -1;  // -1 when the reading failed or gave the wrong result
  long peakKiB = 0;
};

// Runs `read` in a forked child: it gives true when what it read is right; a failure is printed.
template <typename Read>
ChildReading ReadInChild(Read read) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    try {
      _exit(read() ? 0 : 2);
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "%s\n", failure.what());
      _exit(1);
    }
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  ChildReading run;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  run.peakKiB = usage.ru_maxrss;
  return run;
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
