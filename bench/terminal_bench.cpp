// The real binary in a pseudo-terminal: how long it takes to show its first picture, and how many
// bytes the terminal receives when the file selection bar moves.
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <fstream>

#include "pty_session.h"

namespace {

using rlx::e2e::PtySession;
using rlx::e2e::TempDirectory;

void BM_StartUpToTheTitleScreen(benchmark::State& state) {
  TempDirectory directory;
  for (auto _ : state) {
    PtySession session(directory.path());
    if (!session.WaitForText(14, 21, "NETHERLOOM")) state.SkipWithError("no title screen");
    state.PauseTiming();
    session.Signal(SIGTERM);
    session.WaitForExit();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToTheTitleScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bytes sent for one Down on a list of 35 names: only the cells that changed, not the whole screen.
void BM_BytesForOneBarMove(benchmark::State& state) {
  TempDirectory directory;
  for (int n = 0; n < 35; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "N%05d.mtx", n);
    std::ofstream(directory.path() / name) << "\r\n";
  }
  PtySession session(directory.path());
  session.WaitForText(14, 21, "NETHERLOOM");
  session.Type("\r");
  session.WaitForText(8, 18, "NETHERLOOM VARIABLE EVALUATOR: File selection");
  session.Settle();
  size_t bytes = 0, moves = 0;
  for (auto _ : state) {
    size_t before = session.Output().size();
    session.Type(moves % 2 == 0 ? "\x1b[B" : "\x1b[A");
    session.Settle(std::chrono::milliseconds(100));
    bytes += session.Output().size() - before;
    ++moves;
  }
  state.counters["bytes_per_move"] = static_cast<double>(bytes) / static_cast<double>(moves);
  session.Signal(SIGTERM);
  session.WaitForExit();
}
BENCHMARK(BM_BytesForOneBarMove)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
