#pragma once
// A benchmark case that times a whole process per iteration, in the benchmark's scratch
// directory: fails the case with the process's own words where it fails; the figures of the
// last run, with the mean time of all.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "measured_process.h"

inline ProcessFigures TimeProcess(benchmark::State& state, const std::string& directory,
                                  const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& environment = {},
                                  const std::vector<std::string>& removedVariables = {}) {
  ProcessFigures last;
  double total = 0;
  for (auto _ : state) {
    last = MeasuredRun(arguments, directory, environment, removedVariables);
    if (last.status != 0) {
      state.SkipWithError((std::filesystem::path(arguments[0]).filename().string() + " exits with status " +
                           std::to_string(last.status) + ": " + last.firstError)
                              .c_str());
      break;
    }
    state.SetIterationTime(last.seconds);
    total += last.seconds;
  }
  if (last.status == 0 && state.iterations() > 0) last.seconds = total / static_cast<double>(state.iterations());
  return last;
}
