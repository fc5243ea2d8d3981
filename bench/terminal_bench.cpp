// The real binary in a pseudo-terminal, as a user meets it, side by side with its yardsticks:
//   BM_StartUpToTheTitleScreen          start until the title screen is drawn
//   BM_WholeCycleIntoTheReportFile      start, title key, Enter, Disk File, until the report
//                                       file of the largest example network is in place
//   BM_NaiveProgramIntoTheReportFile    the naive C++ program (bench/naive_report) doing the same
//                                       read, computation and durable write
//   BM_NumpyOneLiner                    a numpy one-liner, for information; skipped without numpy
//   BM_EscAtTheFileListToTheEnd         Esc on the file list until the process has ended; the
//                                       counter beyond_escape_wait_ms is what one escape wait
//                                       (25 ms) does not explain
//   BytesForOneBarMove/...              bytes the terminal receives for one bar move (median)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pty_session.h"
#include "timed_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using rlx::e2e::PtySession;
using rlx::e2e::TempDirectory;
namespace keys = rlx::e2e::keys;
using Clock = std::chrono::steady_clock;

constexpr int kEscapeWaitMs = 25;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A directory holding the largest example network alone, so that the bar starts on it.
void CopyLargest(const TempDirectory& directory) {
  fs::copy_file(fs::path(RLX_EXAMPLES) / "LARGEST.mtx", directory.path() / "LARGEST.mtx");
}

bool TitleShown(PtySession& session) { return session.WaitForText(14, 21, "NETHERLOOM"); }
bool FileListShown(PtySession& session) {
  return session.WaitForText(18, 14, "< Arrow keys move cursor.  Enter Selects   Esc Exits >");
}
bool OutputControlShown(PtySession& session) {
  return session.WaitForText(14, 19, "< Arrow keys move cursor.  Enter Selects >");
}

double RunProcess(const std::vector<std::string>& arguments, const fs::path& directory, char** environment) {
  return TimedRun(arguments, directory.string(), environment);
}

void BM_StartUpToTheTitleScreen(benchmark::State& state) {
  TempDirectory directory;
  for (auto _ : state) {
    PtySession session(directory.path());
    if (!TitleShown(session)) state.SkipWithError("no title screen");
    state.PauseTiming();
    session.Signal(SIGTERM);
    session.WaitForExit();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToTheTitleScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each key is typed once its screen is drawn, as a user would; the clock stops when the report
// has been renamed into place (before the saving notice waits for its key).
void BM_WholeCycleIntoTheReportFile(benchmark::State& state) {
  TempDirectory directory;
  CopyLargest(directory);
  const fs::path report = directory.path() / "LARGEST.RLX";
  // Where the time goes: the mean milliseconds from the start to each screen, and to the file.
  double started = 0, title = 0, fileList = 0, outputControl = 0, saved = 0;
  for (auto _ : state) {
    fs::remove(report);
    const auto start = Clock::now();
    PtySession session(directory.path());
    started += Seconds(start);
    bool done = TitleShown(session);
    title += Seconds(start);
    session.Type(keys::kEnter);
    done = done && FileListShown(session);
    fileList += Seconds(start);
    session.Type(keys::kEnter);
    done = done && OutputControlShown(session);
    outputControl += Seconds(start);
    session.Type(keys::kRight);
    session.Type(keys::kEnter);
    done = done && session.WaitForFile(report);
    saved += Seconds(start);
    state.SetIterationTime(Seconds(start));
    if (!done) state.SkipWithError("the report file did not appear");
    session.Signal(SIGTERM);
    session.WaitForExit();
  }
  const double perIteration = 1000.0 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["spawned_ms"] = started * perIteration;
  state.counters["title_ms"] = title * perIteration;
  state.counters["file_list_ms"] = fileList * perIteration;
  state.counters["output_control_ms"] = outputControl * perIteration;
  state.counters["file_ms"] = saved * perIteration;
}
BENCHMARK(BM_WholeCycleIntoTheReportFile)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NaiveProgramIntoTheReportFile(benchmark::State& state) {
  TempDirectory directory;
  CopyLargest(directory);
  for (auto _ : state) {
    fs::remove(directory.path() / "LARGEST.RLX");
    const double seconds = RunProcess({NAIVE_REPORT_BINARY, "LARGEST.mtx"}, directory.path(), environ);
    if (seconds < 0) state.SkipWithError("the naive program failed");
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_NaiveProgramIntoTheReportFile)->UseManualTime()->Unit(benchmark::kMillisecond);

// Reads the fixed columns, computes |IH|^T |HO|^T and writes the floors with savetxt (no sync).
constexpr const char* kNumpyOneLiner =
    "import numpy as n,sys;L=open(sys.argv[1],'rb').read().split(b'\\r\\n');"
    "k=next(j for j,l in enumerate(L) if l.startswith(b'weights '));I,H,O=map(int,L[k].split()[3:6]);"
    "w=lambda r,c:n.array([[float(x[7*q:7*q+7]) for q in range(c)] for x in r]);"
    "a=n.abs(w(L[k+1:k+1+H],I));b=n.abs(w(L[k+2+H:k+2+H+O],H));"
    "n.savetxt(sys.argv[1][:-4]+'.RLX',n.floor(a.T@b.T),fmt='%4d')";

void BM_NumpyOneLiner(benchmark::State& state) {
  // The machine's OpenBLAS settings slow a current numpy down; they are left out for it.
  std::vector<std::string> variables;
  for (char** v = environ; *v != nullptr; ++v) {
    if (std::strncmp(*v, "OPENBLAS_CORETYPE=", 18) != 0 && std::strncmp(*v, "OPENBLAS_L2_SIZE=", 17) != 0) {
      variables.emplace_back(*v);
    }
  }
  std::vector<char*> environment;
  for (std::string& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  TempDirectory directory;
  CopyLargest(directory);
  std::string python;
  for (const char* candidate : {"python3", "/usr/bin/python3"}) {
    if (RunProcess({candidate, "-c", "import numpy"}, directory.path(), environment.data()) >= 0) {
      python = candidate;
      break;
    }
  }
  if (python.empty()) {
    state.SkipWithError("numpy is not installed: nothing to compare with");
    for (auto _ : state) {
    }
    return;
  }
  for (auto _ : state) {
    const double seconds = RunProcess({python, "-c", kNumpyOneLiner, "LARGEST.mtx"}, directory.path(), environment.data());
    if (seconds < 0) state.SkipWithError("the numpy one-liner failed");
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_NumpyOneLiner)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EscAtTheFileListToTheEnd(benchmark::State& state) {
  TempDirectory directory;
  CopyLargest(directory);
  double total = 0;
  for (auto _ : state) {
    PtySession session(directory.path());
    TitleShown(session);
    session.Type(keys::kEnter);
    FileListShown(session);
    session.Settle(std::chrono::milliseconds(20));
    const auto start = Clock::now();
    session.Type(keys::kEsc);
    const auto status = session.WaitForExit();
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    total += seconds;
    if (status != 0) state.SkipWithError("Esc did not end the program");
  }
  const double meanMs = 1000 * total / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["beyond_escape_wait_ms"] = meanMs - kEscapeWaitMs;
}
BENCHMARK(BM_EscAtTheFileListToTheEnd)->UseManualTime()->Unit(benchmark::kMillisecond);

enum class BarScreen { FileList, OutputControl };

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Bytes for each move of the bar from the top of the file list of examples/ (Down, Down, Down,
// Up, Up) or of the output control menu (Down, Down, Up, Up), with the terminal type and
// COLORTERM given: the median over the moves of every iteration, each iteration a fresh run.
void BytesForOneBarMove(benchmark::State& state, BarScreen screen, const char* term, const char* colorterm) {
  TempDirectory directory;
  for (const auto& entry : fs::directory_iterator(RLX_EXAMPLES)) {
    fs::copy_file(entry.path(), directory.path() / entry.path().filename());
  }
  PtySession::Options options;
  options.environment["TERM"] = term;
  options.environment["COLORTERM"] = colorterm == nullptr ? std::nullopt : std::optional<std::string>(colorterm);
  const std::vector<std::string_view> moves = screen == BarScreen::FileList
                                             ? std::vector{keys::kDown, keys::kDown, keys::kDown, keys::kUp, keys::kUp}
                                             : std::vector{keys::kDown, keys::kDown, keys::kUp, keys::kUp};
  std::vector<double> bytes;
  for (auto _ : state) {
    PtySession session(directory.path(), options);
    TitleShown(session);
    session.Type(keys::kEnter);
    bool shown = FileListShown(session);
    if (screen == BarScreen::OutputControl) {
      session.Type(keys::kEnter);
      shown = shown && OutputControlShown(session);
    }
    if (!shown) state.SkipWithError("the screen did not appear");
    session.Settle();
    for (const std::string_view move : moves) {
      const size_t before = session.Output().size();
      session.Type(move);
      session.Settle(std::chrono::milliseconds(100));
      bytes.push_back(static_cast<double>(session.Output().size() - before));
    }
    session.Signal(SIGTERM);
    session.WaitForExit();
  }
  state.counters["bytes_per_move"] = Median(bytes);
}
BENCHMARK_CAPTURE(BytesForOneBarMove, FileList256Colours, BarScreen::FileList, "xterm-256color", nullptr)
    ->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BytesForOneBarMove, OutputControl256Colours, BarScreen::OutputControl, "xterm-256color", nullptr)
    ->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BytesForOneBarMove, FileListDirectColour, BarScreen::FileList, "xterm-256color", "truecolor")
    ->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BytesForOneBarMove, OutputControlDirectColour, BarScreen::OutputControl, "xterm-256color", "truecolor")
    ->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
