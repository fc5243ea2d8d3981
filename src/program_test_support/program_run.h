#pragma once
#include <string>
#include <vector>

#include "program/cycle.h"
#include "program/program.h"
#include "host/host_shutdown.h"
#include "pc_test_support/test_machine.h"

namespace rlx::program {

// A whole run of the program over a test machine: files go into its directory, keys into its
// keyboard; Run() returns how the run ended.
struct ProgramRun {
  enum class End { Program, OutOfKeys };

  explicit ProgramRun(pc::AdapterKind adapter = pc::AdapterKind::VgaColour, bool redirected = false)
      : test(adapter, redirected) {}

  End Run() {
    try {
      RunProgram(program);
    } catch (const ProgramEnd&) {
      return End::Program;
    } catch (const host::HostShutdown&) {
      return End::OutOfKeys;
    }
  }

  fakes::TestMachine test;
  Program program{test.machine};
};

// A weight-matrix file: a preamble line, the weights line, the blocks in 7-character columns,
// CR LF line ends.
inline std::string WeightFile(int layers, int inputs, int hidden, int outputs,
                              const std::vector<std::vector<double>>& hiddenBlock,
                              const std::vector<std::vector<double>>& outputBlock) {
  auto row = [](const std::vector<double>& weights) {
    std::string line;
    for (double weight : weights) {
      char column[32];
      std::snprintf(column, sizeof column, "%7.3f", weight);
      line += column;
    }
    return line + "\r\n";
  };
  std::string text = "trained network      weights follow\r\n";
  text += "weights 0 " + std::to_string(layers) + " " + std::to_string(inputs) + " " + std::to_string(hidden) +
          " " + std::to_string(outputs) + " \r\n";
  for (const auto& weights : hiddenBlock) text += row(weights);
  text += "\r\n";
  for (const auto& weights : outputBlock) text += row(weights);
  return text;
}

// A network of n inputs, one hidden unit and one output; input i has relevance i.
inline std::string CountingNetwork(int inputs) {
  std::vector<double> weights;
  for (int i = 1; i <= inputs; ++i) weights.push_back(i);
  return WeightFile(3, inputs, 1, 1, {weights}, {{1.0}});
}

}  // namespace rlx::program
