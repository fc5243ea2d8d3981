// The line reader over a long preamble in a real file on disk, beside `wc -l` on the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "program/line_reader.h"
#include "program/program.h"
#include "pc/machine.h"
#include "real/real_file_system.h"
#include "host_test_support/fixed_clock.h"
#include "host_test_support/recording_display.h"
#include "host_test_support/recording_printer.h"
#include "host_test_support/recording_speaker.h"
#include "host_test_support/scripted_keys.h"

extern char** environ;

namespace rlx {
namespace {

constexpr size_t kPreambleBytes = 120'000'000;

// A temporary directory holding preamble.mtx: CR LF lines of 60 to 80 characters, each with the
// six blanks a preamble line needs. Removed at the end of the run.
struct PreambleOnDisk {
  std::filesystem::path directory;
  std::filesystem::path file;
  size_t bytes = 0;
  size_t lines = 0;

  PreambleOnDisk() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rlx-line-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    directory = pattern;
    file = directory / "preamble.mtx";
    std::ofstream out(file, std::ios::binary);
    std::string line;
    while (bytes < kPreambleBytes) {
      line = "simulator run " + std::to_string(lines) + " epoch " + std::to_string(lines % 977) + " error ";
      line.resize(60 + lines % 21, '=');
      line += "\r\n";
      out.write(line.data(), static_cast<std::streamsize>(line.size()));
      bytes += line.size();
      ++lines;
    }
    out.close();
    if (!out) throw std::runtime_error("cannot write the preamble");
  }
  ~PreambleOnDisk() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
};

const PreambleOnDisk& Preamble() {
  static const PreambleOnDisk preamble;
  return preamble;
}

// The emulated PC over the real file system in the preamble's directory, as a run sets it up
// (reads ask whether the run is to end), with the other devices faked.
struct PcOverDisk {
  fakes::ScriptedKeys keys;
  fakes::RecordingDisplay display;
  real::RealFileSystem files{Preamble().directory.string()};
  fakes::RecordingPrinter printer;
  fakes::FixedClock clock;
  fakes::RecordingSpeaker speaker;
  std::atomic<int> shutdownSignal{0};
  pc::Machine machine{pc::HostServices{keys, display, files, printer, clock, speaker}};
  program::Program program{machine};

  PcOverDisk() {
    files.EndReadsWhen([this] { return shutdownSignal.load(std::memory_order_relaxed) != 0; });
  }
};

void BM_ReadTextLineOverThePreambleOnDisk(benchmark::State& state) {
  const PreambleOnDisk& preamble = Preamble();
  PcOverDisk pc;
  for (auto _ : state) {
    pc.program.channels.OpenInput(1, "PREAMBLE.MTX");
    for (size_t k = 0; k < preamble.lines; ++k) benchmark::DoNotOptimize(program::ReadTextLine(pc.program, 1));
    pc.program.channels.CloseAll();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * preamble.bytes));
}

// The whole `wc -l` process, started and waited for.
void BM_WcLinesOverTheSameFile(benchmark::State& state) {
  const std::string path = Preamble().file.string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>("wc"), const_cast<char*>("-l"), const_cast<char*>(path.c_str()), nullptr};
  for (auto _ : state) {
    pid_t child = 0;
    if (posix_spawnp(&child, "wc", &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start wc");
      break;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("wc failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Preamble().bytes));
}

// Reading the file once first puts it in the page cache for both.
void WarmCache(const benchmark::State&) {
  std::ifstream in(Preamble().file, std::ios::binary);
  static char block[1 << 16];
  while (in.read(block, sizeof block)) {
  }
}

BENCHMARK(BM_ReadTextLineOverThePreambleOnDisk)->Setup(WarmCache)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WcLinesOverTheSameFile)->Setup(WarmCache)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rlx
