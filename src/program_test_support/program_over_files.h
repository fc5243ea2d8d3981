#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "program/program.h"
#include "channels/channels.h"
#include "pc/machine.h"
#include "pc_test_support/test_machine.h"

namespace rlx::program {

// A program over a test machine, its files in memory and read through channel 1.
struct ProgramOverFiles {
  rlx::fakes::TestMachine test;
  Program program{test.machine};

  // Puts a file into the current directory (in place of one of the same name) and opens it as
  // channel 1, as the cycle does.
  void OpenOnChannel1(const std::string& name, std::string_view contents) {
    program.channels.CloseAll();
    if (test.files.Exists(name)) test.files.Remove(name);
    test.files.AddFile(name, contents);
    program.channels.OpenInput(1, name);
  }
};

// The failure number a call raises, or nullopt when it returns.
template <typename Call>
std::optional<int> FailureOf(Call&& call) {
  try {
    call();
  } catch (const channels::RuntimeFailure& failure) {
    return failure.number();
  }
  return std::nullopt;
}

}  // namespace rlx::program
