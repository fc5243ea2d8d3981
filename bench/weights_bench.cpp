#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "program/line_reader.h"
#include "program_test_support/program_over_files.h"
#include "program/relevance.h"
#include "program/weight_file.h"

namespace rlx::program {
namespace {

// A weight line of `columns` seven-character weights, varied so that no two sums are alike.
std::string WeightLine(int row, int columns) {
  std::string line;
  char column[16];
  for (int k = 1; k <= columns; ++k) {
    // Values run from -1.0000 to 0.9999, so each fills exactly seven characters. Row 1, column 1
    // gives (202 - 10000) / 10000 = -0.9798.
    std::snprintf(column, sizeof column, "%7.4f", ((row * 131 + k * 71) % 20000 - 10000) / 10000.0);
    line += column;
  }
  return line + "\r\n";
}

// The largest network the arrays take: 818 inputs, 9 hidden units, 9 outputs.
std::string LargestNetwork() {
  constexpr int kInputs = 818, kHidden = 9, kOutputs = 9;
  std::string file = "NETHERLOOM network, written for the benchmark, trained 0 epochs\r\n";
  file += "weights 0 3 " + std::to_string(kInputs) + " " + std::to_string(kHidden) + " " + std::to_string(kOutputs) + " \r\n";
  for (int h = 1; h <= kHidden; ++h) file += WeightLine(h, kInputs);
  file += "\r\n";
  // Rows 101 to 109 give the output units other weights than the hidden units' rows 1 to 9.
  for (int o = 1; o <= kOutputs; ++o) file += WeightLine(100 + o, kHidden);
  return file;
}

void BM_ReadAndComputeLargestNetwork(benchmark::State& state) {
  const std::string file = LargestNetwork();
  ProgramOverFiles files;
  files.test.files.AddFile("LARGEST.MTX", file);
  for (auto _ : state) {
    files.program.channels.OpenInput(1, "LARGEST.MTX");
    // The order matters: the arrays are created from the layer sizes, and the weight blocks follow
    // the sizes in the same open file.
    ReadLayerSizes(files.program);
    CreateEvaluationArrays(files.program);
    ReadWeightBlocks(files.program);
    ComputeRelevance(files.program);
    files.program.channels.CloseAll();
    // Using a computed element keeps the compiler from treating the result as unused.
    benchmark::DoNotOptimize(files.program.network.relevance(9, 818));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_ReadAndComputeLargestNetwork);

void BM_ReadTextLinePreamble(benchmark::State& state) {
  constexpr int kLines = 50'000;
  std::string preamble;
  for (int k = 0; k < kLines; ++k) {
    preamble += "comment line " + std::to_string(k) + " of a long preamble, as simulators write them\r\n";
  }
  ProgramOverFiles files;
  files.test.files.AddFile("PREAMBLE.MTX", preamble);
  for (auto _ : state) {
    files.program.channels.OpenInput(1, "PREAMBLE.MTX");
    // Reads exactly as many lines as were written, so the loop never asks for one past the end of
    // the file.
    for (int k = 0; k < kLines; ++k) benchmark::DoNotOptimize(ReadTextLine(files.program, 1));
    files.program.channels.CloseAll();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(preamble.size()));
}
BENCHMARK(BM_ReadTextLinePreamble);

}  // namespace
}  // namespace rlx::program
