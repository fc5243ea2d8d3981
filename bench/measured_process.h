#pragma once
// A whole process run as a shell runs it, for the benchmarks of the native path: spawned in a
// directory with extra environment variables (and without some of this one's), its output to
// /dev/null and its errors kept, timed from the spawn to its end, with its peak memory.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

struct ProcessFigures {
  double seconds = -1;  // -1 when it could not start
  int status = -1;      // its exit status; -1 when it did not exit
  long peakKiB = 0;     // its largest resident set
  std::string firstError;  // its first line on standard error
};

inline ProcessFigures MeasuredRun(const std::vector<std::string>& arguments, const std::string& directory,
                                  const std::vector<std::string>& extraEnvironment = {},
                                  const std::vector<std::string>& removedVariables = {}) {
  std::vector<char*> argv, envp;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry(*variable);
    bool removed = false;
    for (const std::string& name : removedVariables) removed = removed || entry.substr(0, entry.find('=')) == name;
    if (!removed) envp.push_back(*variable);
  }
  for (const std::string& variable : extraEnvironment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  const std::string errors = directory + "/.errors-" + std::to_string(getpid());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  ProcessFigures figures;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return figures;
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figures.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  figures.peakKiB = usage.ru_maxrss;
  std::ifstream in(errors);
  std::getline(in, figures.firstError);
  in.close();
  unlink(errors.c_str());
  return figures;
}
