#pragma once
#include <filesystem>
#include <system_error>

// A directory of a benchmark program's files, removed again when the program ends.
struct ScratchDirectory {
  std::filesystem::path path;
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};
