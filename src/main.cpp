// The evaluator on this host: the user's terminal, the current directory, the printer, the
// clock and the speaker beneath the emulated PC, and the program on top of it.
//
// With arguments it is the command-line front end (src/cli): help, version or a batch run.
//
// Exit status: 0 for every end the program makes itself (Esc, no weight file, a limit warning,
// a failure report); when it ends because the folder holds no weight file, one line on standard
// error says so once the terminal is given back, since the picture it leaves says nothing. A
// termination signal or a hang-up of the terminal ends the run at its next key wait or file read
// with the conventional 128 + the signal's number (129 for a hang-up). 1 when the terminal cannot
// be used at all, or when something unforeseen breaks the run. 2 when RLX_DISPLAY names no
// display adapter.
#include <signal.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <exception>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/dispatch.h"
#include "program/cycle.h"
#include "program/file_selection.h"
#include "program/program.h"
#include "host/host_shutdown.h"
#include "native/message_text.h"
#include "pc/machine.h"
#include "real/real_clock.h"
#include "real/real_file_system.h"
#include "real/real_printer.h"
#include "real/real_speaker.h"
#include "terminal/terminal.h"

namespace {

using namespace rlx;

// An end the program did not make itself: nothing half-written may take an old file's place,
// and no tone goes on.
void Abandon(program::Program& program) {
  try {
    program.channels.AbandonAll();
  } catch (...) {
  }
  program.machine.timer().Silence();
}

struct RunResult {
  int status = 0;
  std::string unexpected;  // what broke the run, when something did
  bool noWeightFile = false;  // the program ended for want of a weight file in the folder
};

// The files the program lists, as its file selection asks for them.

// The program's own count of its files, asked once it has ended: none means it ended for want of
// one (Esc on the file list needs a file to list).
bool FolderHoldsNoWeightFile(program::Program& program) {
  try {
    return program.files.FileCount(program::WeightFilePattern()) <= 0;
  } catch (...) {
    return false;
  }
}

std::string CurrentFolder() {
  std::vector<char> path(4096);
  return getcwd(path.data(), path.size()) != nullptr ? std::string(path.data()) : std::string(".");
}

// The adapter of the emulated PC: RLX_DISPLAY's model when set, else the one the terminal can
// show: a monochrome display adapter without colours, a colour VGA with them.
pc::AdapterKind ChosenAdapter(const std::optional<pc::AdapterKind>& setting, const terminal::Terminal& terminal) {
  if (setting) return *setting;
  return terminal.HasColours() ? pc::AdapterKind::VgaColour : pc::AdapterKind::Mda;
}

RunResult Run(terminal::Terminal& terminal, pc::AdapterKind adapter) {
  RunResult result;
  real::RealFileSystem files;
  files.EndReadsWhen([&terminal] { return terminal.ShutdownSignal() != 0; });
  real::RealPrinter printer(real::FindPrinter());
  printer.EndCommandsWhen([&terminal] { return terminal.ShutdownSignal() != 0; });
  real::RealClock clock;
  real::RealSpeaker speaker([&terminal] { terminal.Bell(); });
  pc::Machine machine(pc::HostServices{terminal, terminal, files, printer, clock, speaker,
                                       isatty(STDIN_FILENO) == 0, isatty(STDOUT_FILENO) == 0},
                      adapter);
  program::Program program(machine);
  try {
    program::RunProgram(program);
  } catch (const program::ProgramEnd&) {
    result.status = 0;
    result.noWeightFile = FolderHoldsNoWeightFile(program);
  } catch (const host::HostShutdown&) {
    Abandon(program);
    const int endSignal = terminal.ShutdownSignal();
    result.status = endSignal != 0 ? 128 + endSignal : 1;
  } catch (const std::exception& failure) {
    Abandon(program);
    result.status = 1;
    result.unexpected = failure.what();
  }
  machine.ShowOnDisplay();
  return result;
}

// The allocator's settings for the whole process. A batch run gives every weight file a fresh
// PC, whose memory and arrays are allocated and freed again file after file (as a new network
// in the full-screen program is): what is freed stays in the process for the next one, instead
// of going back to the system and being faulted in anew.
void TuneTheAllocator() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  TuneTheAllocator();
  // Options, weight files on the command line: no terminal is needed or touched.
  if (const auto status = cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), RLX_VERSION,
                                              stdout, stderr)) {
    return *status;
  }
  // A report file beyond the largest file this process may write (ulimit -f) is a full disk to
  // the program: the write fails with EFBIG, instead of the signal killing the run with the
  // terminal left raw and the half-written file left behind.
  signal(SIGXFSZ, SIG_IGN);
  std::optional<pc::AdapterKind> display;
  if (const char* setting = std::getenv("RLX_DISPLAY"); setting != nullptr && *setting != '\0') {
    display = pc::AdapterKindNamed(setting);
    if (!display) {
      std::fprintf(stderr, "rlx: RLX_DISPLAY=%s is no display adapter; the adapters are: %s\n",
                   native::MessageText(setting).c_str(), pc::AdapterSettingNames().c_str());
      return 2;
    }
  }
  std::string problem;
  std::unique_ptr<terminal::Terminal> terminal = terminal::Terminal::Open(problem);
  if (!terminal) {
    // It may quote TERM as the environment gives it.
    std::fprintf(stderr, "rlx: %s\n", native::MessageFileName(problem).c_str());
    return 1;
  }
  RunResult result;
  try {
    result = Run(*terminal, ChosenAdapter(display, *terminal));
  } catch (const host::HostShutdown&) {
    result.status = 128 + (terminal->ShutdownSignal() != 0 ? terminal->ShutdownSignal() : SIGHUP);
  } catch (const std::exception& failure) {
    result.status = 1;
    result.unexpected = failure.what();
  }
  terminal->Close();
  if (result.noWeightFile) {
    std::fprintf(stderr, "rlx: %s holds no weight file (%s): nothing to evaluate.\n",
                 native::MessageFileName(CurrentFolder()).c_str(), program::WeightFilePattern().c_str());
  }
  if (!result.unexpected.empty()) {
    std::fprintf(stderr, "rlx: the run broke off: %s\n", native::MessageFileName(result.unexpected).c_str());
  }
  return result.status;
}
