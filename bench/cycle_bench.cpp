// Whole runs of the program over the emulated PC with in-memory files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "program/cycle.h"
#include "program/program.h"
#include "pc_test_support/test_machine.h"

namespace {

using namespace rlx;
using fakes::keys::kDown;
using fakes::keys::kEnter;
using fakes::keys::kEsc;

// Builds the weight file in memory: a header, the sizes line, nine rows of 818 input weights, a
// blank line, then nine rows of nine output weights, with every line ended by CR LF.
std::string LargestNetwork() {
  constexpr int kInputs = 818, kHidden = 9, kOutputs = 9;
  std::string text = "trained network      weights follow\r\nweights 0 3 818 9 9 \r\n";
  char column[16];
  for (int h = 0; h < kHidden; ++h) {
    for (int i = 0; i < kInputs; ++i) {
      // The remainder runs from 0 to 1998, so values stay within -9.99 to 9.99 and fill exactly
      // seven characters, keeping the columns aligned: h = 1, i = 2 gives 65, then 0.65 - 9.99,
      // written as " -9.340".
      std::snprintf(column, sizeof column, "%7.3f", ((h * 31 + i * 17) % 1999) / 100.0 - 9.99);
      text += column;
    }
    text += "\r\n";
  }
  text += "\r\n";
  for (int o = 0; o < kOutputs; ++o) {
    for (int h = 0; h < kHidden; ++h) {
      std::snprintf(column, sizeof column, "%7.3f", ((o * 7 + h * 13) % 1999) / 100.0 - 9.99);
      text += column;
    }
    text += "\r\n";
  }
  return text;
}

void RunToEnd(program::Program& program) {
  try {
    program::RunProgram(program);
  } catch (const program::ProgramEnd&) {
  } catch (const host::HostShutdown&) {
  }
}

// Title key, pick the file, Disk File, the final wait, Esc on the list that follows.
void BM_WholeCycleOfTheLargestNetworkIntoTheReportFile(benchmark::State& state) {
  const std::string network = LargestNetwork();
  for (auto _ : state) {
    state.PauseTiming();
    fakes::TestMachine test;
    test.files.AddFile("LARGEST.mtx", network);
    test.keys.PushKeys({kEnter, kEnter, kDown, kDown, kEnter, kEnter, kEsc});
    program::Program program(test.machine);
    state.ResumeTiming();
    RunToEnd(program);
    benchmark::DoNotOptimize(test.files.Contents("LARGEST.RLX"));
  }
}
BENCHMARK(BM_WholeCycleOfTheLargestNetworkIntoTheReportFile)->Unit(benchmark::kMillisecond);

// From the title key to the file selection screen waiting for its first key.
void BM_FileSelectionScreenFor10000WeightFiles(benchmark::State& state) {
  fakes::TestMachine prototype;
  std::vector<std::string> names;
  for (int n = 0; n < 10000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "N%05d.mtx", n);
    names.push_back(name);
  }
  for (auto _ : state) {
    state.PauseTiming();
    fakes::TestMachine test;
    for (const std::string& name : names) test.files.AddFile(name, "");
    test.keys.Push(kEnter);
    program::Program program(test.machine);
    state.ResumeTiming();
    RunToEnd(program);
  }
}
BENCHMARK(BM_FileSelectionScreenFor10000WeightFiles)->Unit(benchmark::kMillisecond);

}  // namespace
