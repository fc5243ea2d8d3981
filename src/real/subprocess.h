#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rlx::real {

// How a program run by RunProgram ended.
struct ProgramRun {
  enum class End { Exited, NotStarted, TimedOut, Stopped, Killed };
  End end = End::NotStarted;
  int exitStatus = -1;  // with Exited
  std::string output;   // its standard output (the first 64 KiB), also when it did not exit cleanly
  bool inputTaken = true;  // false when it closed standard input before taking all of it

  bool Succeeded() const { return end == End::Exited && exitStatus == 0 && inputTaken; }
};

struct ProgramOptions {
  std::span<const uint8_t> input;  // its standard input, then end of file
  std::optional<std::chrono::milliseconds> timeLimit;  // none: as long as it takes
  std::function<bool()> stopRequested;                 // asked a few times a second
  // Variables set in its environment (NAME=value), and those removed, over ours.
  std::vector<std::string> setEnvironment;
  std::vector<std::string> removeEnvironment;
};

// Runs a program (found on PATH, no shell) and waits for it. Its standard error goes to
// /dev/null, so nothing it says reaches the screen. Once the time limit has passed or a stop is
// requested it is ended (SIGTERM, SIGKILL a moment later) and the run reports why.
ProgramRun RunProgram(const std::vector<std::string>& command, const ProgramOptions& options = {});

// Whether `program` is an executable file in a PATH directory.
bool OnPath(const std::string& program);

}  // namespace rlx::real
