#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rlx::emulators {

using namespace std::chrono_literals;

// The full path of a program on PATH, empty when it is not installed.
std::string FindProgram(const std::string& name);

// A program started in a process group of its own, with variables set over ours; ended (the
// whole group) when this goes.
class Process {
 public:
  Process(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
          const std::filesystem::path& directory, int passedFd = -1);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  bool Running();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// Runs a program to its end; its exit status, or -1.
int RunToEnd(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment);

// Polls `condition` until it holds or `limit` has passed.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s);

struct Rgb {
  int red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
Rgb RgbOf(uint32_t value);  // 0xRRGGBB
std::string Describe(const Rgb& colour);

// A capture of the whole virtual screen, read as terminal cells of a fixed size from the top-left
// corner (a window at +0+0 without border or scroll bar).
class Capture {
 public:
  static constexpr int kCellWidth = 6, kCellHeight = 13;  // the "6x13" font
  static std::optional<Capture> FromXwd(const std::string& bytes);
  // The colour most of the cell's pixels have (its background), and whether any pixel has `colour`.
  Rgb CellBackground(int row, int column) const;  // rows and columns from 1
  bool CellHas(int row, int column, const Rgb& colour) const;
  friend bool operator==(const Capture&, const Capture&) = default;

 private:
  Rgb Pixel(int x, int y) const;
  int width_ = 0, height_ = 0;
  std::vector<Rgb> pixels_;
};

// A virtual X display (Xvfb) for the emulators' windows, stopped when this goes.
class VirtualDisplay {
 public:
  VirtualDisplay();
  bool started() const { return !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"
  std::optional<Capture> Shoot() const;              // through xwd

 private:
  std::optional<Process> server_;
  std::string name_;
};

}  // namespace rlx::emulators
