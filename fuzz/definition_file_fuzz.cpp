// A network definition file through the name reader. The first byte gives the number of inputs,
// the second the number of outputs (and, by its high bit, the case of the file's host name); the
// rest is the file. The reading succeeds exactly when the word "minimum" stands in the text the
// reader sees (before the first Ctrl-Z, NULs dropped; the word holds no line end, so it never
// straddles two lines) and fails with "Input past end of file" otherwise. Names are at most 8
// characters, fill their line's fields in order, and do not depend on an earlier reading in the
// same program.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/line_reader.h"
#include "program/definition_file.h"
#include "program/relevance.h"
#include "fuzz_check.h"
#include "shared_machine.h"

namespace {

using rlx::program::Program;

constexpr int kMostInputs = 24;
constexpr int kMostOutputs = 9;

// An earlier network's names, all eight characters wide.
constexpr std::string_view kEarlierDefinition =
    "earlier network\r\nINPUT001INPUT002INPUT003INPUT004INPUT005INPUT006INPUT007INPUT008INPUT009INPUT010"
    "INPUT011INPUT012INPUT013INPUT014INPUT015INPUT016INPUT017INPUT018INPUT019INPUT020INPUT021INPUT022"
    "INPUT023INPUT024\r\nOUTPUT01OUTPUT02OUTPUT03OUTPUT04OUTPUT05OUTPUT06OUTPUT07OUTPUT08OUTPUT09\r\n"
    "minimum error\r\n";

struct Outcome {
  std::optional<int> failure;
  std::vector<std::string> inputNames, outputNames;
  bool operator==(const Outcome&) const = default;
};

// The text as the line reader sees it: up to the first Ctrl-Z, without NULs.
std::string ReaderText(std::string_view file) {
  std::string text;
  for (char c : file) {
    if (c == 26) break;
    if (c != 0) text.push_back(c);
  }
  return text;
}

// Every name is a whole field until the line runs out: one shorter name at most, then empty ones.
void CheckNames(const std::vector<std::string>& names, size_t count) {
  FUZZ_CHECK(names.size() == count + 1);
  FUZZ_CHECK(names[0].empty());
  bool lineEnded = false;
  for (size_t k = 1; k <= count; ++k) {
    const std::string& name = names[k];
    FUZZ_CHECK(name.size() <= 8);
    FUZZ_CHECK(name.find('\0') == std::string::npos && name.find('\x1a') == std::string::npos);
    if (lineEnded) FUZZ_CHECK(name.empty());
    if (name.size() < 8) lineEnded = true;
  }
}

Outcome Read(Program& p, const std::string& hostName, std::string_view contents, int inputs, int outputs) {
  PutOnlyFile(p, hostName, contents);
  p.baseName = "NET";
  p.network.nInputs = static_cast<int16_t>(inputs);
  p.network.nHidden = 0;
  p.network.nOutputs = static_cast<int16_t>(outputs);
  rlx::program::CreateEvaluationArrays(p);

  Outcome outcome;
  try {
    rlx::program::ReadNames(p);
    FUZZ_CHECK(p.network.haveNames == -1);
    CheckNames(p.network.inputNames, static_cast<size_t>(inputs));
    CheckNames(p.network.outputNames, static_cast<size_t>(outputs));
    outcome.inputNames = p.network.inputNames;
    outcome.outputNames = p.network.outputNames;
    // All files are closed again: channel 1 opens anew.
    p.channels.OpenInput(1, "NET.DEF");
    p.channels.CloseAll();
  } catch (const rlx::channels::RuntimeFailure& failure) {
    outcome.failure = failure.number();
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int inputs = data[0] % (kMostInputs + 1);
  const int outputs = (data[1] & 0x7F) % (kMostOutputs + 1);
  const std::string hostName = (data[1] & 0x80) ? "net.def" : "NET.DEF";
  const std::string_view contents(reinterpret_cast<const char*>(data) + 2, size - 2);

  rlx::pc::Machine& machine = SharedMachine().machine;
  Program fresh(machine);
  const Outcome first = Read(fresh, hostName, contents, inputs, outputs);
  fresh.channels.AbandonAll();  // no DOS handle outlives the program that opened it
  const bool hasMinimum = ReaderText(contents).find("minimum") != std::string::npos;
  if (hasMinimum) {
    FUZZ_CHECK(!first.failure || (*first.failure == 14 && contents.size() > rlx::program::kLongestText));
  } else {
    FUZZ_CHECK(first.failure == 62 || (first.failure == 14 && contents.size() > rlx::program::kLongestText));
  }

  Program reused(machine);
  const Outcome earlier = Read(reused, hostName, kEarlierDefinition, kMostInputs, kMostOutputs);
  FUZZ_CHECK(!earlier.failure && earlier.inputNames[kMostInputs] == "INPUT024");
  FUZZ_CHECK(Read(reused, hostName, contents, inputs, outputs) == first);
  reused.channels.AbandonAll();
  return 0;
}
