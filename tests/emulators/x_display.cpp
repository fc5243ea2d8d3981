/*
 * Runs child programs, keeps a virtual X server among them, and turns dumps of its screen into
 * pixels that can be queried by terminal cell. Children are all forked in Start: Process holds on
 * to one and ends its group, while RunToEnd blocks until one exits. VirtualDisplay learns its
 * display number from the server through a pipe, and Shoot passes that number to xwd as DISPLAY
 * and hands the dump to Capture::FromXwd.
 */
#include "x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace rlx::emulators {
namespace {

// Merging through a map lets a change replace an inherited variable instead of adding a second
// entry. An empty value removes the variable, so none can be set to empty here. The split is at
// the first '=': "A=b=c" becomes "A" and "b=c".
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : changes) {
    if (value.empty()) {
      variables.erase(name);
    } else {
      variables[name] = value;
    }
  }
  std::vector<std::string> result;
  for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
  return result;
}

// The pointers borrow from `texts`, which must outlive them unchanged. The closing null is how
// execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Both lists are built before the fork, since a child of a threaded process may not rely on
// allocating memory. The caller gets the pid, or -1 when fork fails. execve does not search PATH,
// so the first argument must be a path.
pid_t Start(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
            const std::filesystem::path& directory, int passedFd, int outputFd) {
  std::vector<std::string> args = arguments;
  std::vector<std::string> env = Environment(environment);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child's pid becomes its group's number, which is what lets ~Process signal its descendants
  // too through -pid_.
  setpgid(0, 0);
  if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(outputFd >= 0 ? outputFd : null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  // Clears close-on-exec, so that the program finds the descriptor open under the same number.
  if (passedFd >= 0) fcntl(passedFd, F_SETFD, 0);
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

// Needs four bytes from `at`. Without the unsigned cast a byte from 0x80 up would be sign-extended
// over the higher ones. Bytes 00 00 03 20 give 800.
uint32_t BigEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    const std::string candidate = directory + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

Process::Process(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                 const std::filesystem::path& directory, int passedFd)
    : pid_(Start(arguments, environment, directory, passedFd, -1)) {}

// The first check matters beyond saving work: a pid_ of -1 from a failed fork would turn -pid_
// into process 1. The group has two seconds to obey SIGTERM; the last waitpid collects a child
// that needed SIGKILL.
Process::~Process() {
  if (pid_ <= 0 || reaped_) return;
  kill(-pid_, SIGTERM);
  if (!WaitUntil([this] { return !Running(); }, 2s)) kill(-pid_, SIGKILL);
  if (!reaped_) waitpid(pid_, nullptr, 0);
}

// waitpid gives 0 while the child runs and its pid once it has ended. That also frees the pid for
// reuse, so reaped_ prevents any later wait or signal on it.
bool Process::Running() {
  if (pid_ <= 0 || reaped_) return false;
  if (waitpid(pid_, nullptr, WNOHANG) == pid_) reaped_ = true;
  return !reaped_;
}

// Waits without a time limit. A program that could not be executed gives 127; death by a signal
// gives -1.
int RunToEnd(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment) {
  const pid_t pid = Start(arguments, environment, {}, -1, -1);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The condition is tested before the clock, so it runs at least once even with a limit of zero,
// and once more after the last sleep.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
}

Rgb RgbOf(uint32_t value) {
  return Rgb{static_cast<int>(value >> 16 & 0xFF), static_cast<int>(value >> 8 & 0xFF), static_cast<int>(value & 0xFF)};
}

std::string Describe(const Rgb& colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", colour.red & 0xFF, colour.green & 0xFF, colour.blue & 0xFF);
  return text;
}

// XWD: a header of 25 big-endian words, the window name, the colour map, then the pixels (here
// 32 bits each, in the byte order the header gives, with red, green and blue masks).
std::optional<Capture> Capture::FromXwd(const std::string& bytes) {
  if (bytes.size() < 100) return std::nullopt;
  const uint32_t headerSize = BigEndian(bytes, 0);
  const uint32_t width = BigEndian(bytes, 16), height = BigEndian(bytes, 20);
  const uint32_t byteOrder = BigEndian(bytes, 28), bitsPerPixel = BigEndian(bytes, 44);
  const uint32_t bytesPerLine = BigEndian(bytes, 48), colours = BigEndian(bytes, 76);
  // Each colour map entry takes 12 bytes: a header of 104 with 256 colours puts the pixels at 104
  // + 3072 = 3176.
  const size_t start = headerSize + static_cast<size_t>(colours) * 12;
  if (bitsPerPixel != 32 || start + static_cast<size_t>(bytesPerLine) * height > bytes.size()) return std::nullopt;
  Capture capture;
  capture.width_ = static_cast<int>(width);
  capture.height_ = static_cast<int>(height);
  capture.pixels_.reserve(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Lines are stepped by bytesPerLine, not width * 4, because they may be padded.
      const size_t at = start + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * 4;
      uint32_t value = BigEndian(bytes, at);
      // Bytes 33 22 11 00 were read as 0x33221100 and become 0x00112233.
      if (byteOrder == 0) value = __builtin_bswap32(value);  // least significant byte first
      capture.pixels_.push_back(RgbOf(value & 0xFFFFFF));
    }
  }
  return capture;
}

// Outside the capture the answer is -1 in each part, which equals no colour from RgbOf.
Rgb Capture::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Rgb{-1, -1, -1};
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

// Row 2, column 3 covers y 13 to 25 and x 12 to 17. On a tie the colour lowest in red, green, blue
// order wins, as only a greater count replaces it.
Rgb Capture::CellBackground(int row, int column) const {
  std::map<std::array<int, 3>, int> counts;
  for (int y = (row - 1) * kCellHeight; y < row * kCellHeight; ++y) {
    for (int x = (column - 1) * kCellWidth; x < column * kCellWidth; ++x) {
      const Rgb pixel = Pixel(x, y);
      ++counts[{pixel.red, pixel.green, pixel.blue}];
    }
  }
  auto most = counts.begin();
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    if (it->second > most->second) most = it;
  }
  return Rgb{most->first[0], most->first[1], most->first[2]};
}

bool Capture::CellHas(int row, int column, const Rgb& colour) const {
  for (int y = (row - 1) * kCellHeight; y < row * kCellHeight; ++y) {
    for (int x = (column - 1) * kCellWidth; x < column * kCellWidth; ++x) {
      if (Pixel(x, y) == colour) return true;
    }
  }
  return false;
}

// Any failure leaves name_ empty, which started() reports as false.
VirtualDisplay::VirtualDisplay() {
  const std::string server = FindProgram("Xvfb");
  if (server.empty()) return;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  // No reset when the last client leaves: a capture that ends before the emulator has connected
  // would otherwise restart the server under the emulator's first connection, which then fails.
  server_.emplace(std::vector<std::string>{server, "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                                           "800x600x24", "-nolisten", "tcp", "-noreset"},
                  std::map<std::string, std::string>{}, std::filesystem::path(), pipeFds[1]);
  // With our copy of the write end open, a server that died would never show as end of file below.
  close(pipeFds[1]);
  std::string number;
  pollfd readable{pipeFds[0], POLLIN, 0};
  // The ten seconds apply to each byte, not to the whole number.
  while (poll(&readable, 1, 10000) > 0) {
    char c = 0;
    if (read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(pipeFds[0]);
  if (!number.empty()) name_ = ":" + number;
}

std::optional<Capture> VirtualDisplay::Shoot() const {
  const std::string xwd = FindProgram("xwd");
  const std::string file = std::filesystem::temp_directory_path() / ("rlx-xwd-" + std::to_string(getpid()) + ".xwd");
  // Start discards standard output, so a shell redirects it. The paths go in as $0 and $1 and need
  // no quoting of their own; exec makes the exit status xwd's.
  if (xwd.empty() || RunToEnd({"/bin/sh", "-c", "exec \"$0\" -root -silent > \"$1\"", xwd, file},
                              {{"DISPLAY", name_}}) != 0) {
    return std::nullopt;
  }
  std::string bytes;
  if (FILE* in = std::fopen(file.c_str(), "rb")) {
    char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, got);
    std::fclose(in);
  }
  std::filesystem::remove(file);
  return Capture::FromXwd(bytes);
}

}  // namespace rlx::emulators
