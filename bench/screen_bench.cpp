// A move of the file picker's bar over a long directory listing: every Down and Up redraws the
// 35 name cells and the echo straight into video memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "screen/toolkit.h"
#include "pc_test_support/test_machine.h"

namespace {

constexpr int kNames = 10000;
constexpr int kMovesPerCall = 1000;  // Down, Up pairs in one picker call

std::vector<std::string> Names() {
  std::vector<std::string> names{"*.mtx"};
  for (int i = 1; i <= kNames; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%07d.MTX", i);
    names.emplace_back(name);
  }
  return names;
}

void BM_PickerMoveDownThenUp(benchmark::State& state) {
  const std::vector<std::string> names = Names();
  rlx::fakes::TestMachine t;
  rlx::screen::Screen screen{t.machine, {}};
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kMovesPerCall; ++i) {
      t.keys.Push(rlx::fakes::keys::kDown);
      t.keys.Push(rlx::fakes::keys::kUp);
    }
    t.keys.Push(rlx::fakes::keys::kEnter);
    state.ResumeTiming();
    int16_t choice = kNames, key = 0;
    rlx::screen::PickFile(screen, names[1], choice, key, 0, 112, 23, 118);
    benchmark::DoNotOptimize(choice);
  }
  state.SetItemsProcessed(state.iterations() * kMovesPerCall);  // one item: a Down and an Up
}
BENCHMARK(BM_PickerMoveDownThenUp)->Unit(benchmark::kMillisecond);

}  // namespace
