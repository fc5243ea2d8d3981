#include "cli/arguments.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "cli/measure_usage.h"
#include "cli/usage.h"
#include "native/message_text.h"
#include "native_outputs/format_table.h"
#include "native_outputs/measure_table.h"

namespace rlx::cli {
namespace {

// What the reading has found so far.
struct Reading {
  Arguments result;
  bool batchOption = false;  // a batch option was given: a weight file must be too
  // Set by "--"; from then on each argument is a file name, a lone "-" included.
  bool optionsEnded = false;
};

// What one argument did: nothing more to read (--help, --version), or a usage problem.
struct Step {
  // With neither field set, reading goes on to the next argument.
  bool done = false;
  std::optional<std::string> problem;
};

Step Problem(std::string text) { return {false, std::move(text)}; }

// The most shuffles per input, and the most steps of an integral or points of a profile.
constexpr uint64_t kMostRepeats = 10000, kMostSteps = 10000;

// "unknown format 'x' (rlx, csv, json, svg or mtx)": a value that is none of the names of `rows`.
template <typename Rows>
Step Unknown(std::string_view what, const std::string& value, const Rows& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows) names.emplace_back(row.name);
  return Problem("unknown " + std::string(what) + " " + native::MessageQuote(value, '\'') + " (" + InWords(names) + ")");
}

// A value that is one of a few words.
template <typename Value>
struct Choice {
  std::string_view name;
  Value value;
};
template <typename Value, size_t N, typename Field>
Step Choose(const Choice<Value> (&choices)[N], std::string_view what, const std::string& value, Field& into) {
  for (const Choice<Value>& choice : choices) {
    if (value == choice.name) {
      into = choice.value;
      return {};
    }
  }
  return Unknown(what, value, choices);
}

Step SetFormat(Reading& reading, const std::string& value) {
  if (const native_outputs::FormatRow* row = native_outputs::FormatNamed(value)) {
    reading.result.batch.format = row->format;
    return {};
  }
  return Unknown("format", value, native_outputs::kFormatTable);
}

// The items of a list, A,B,...; an empty item stays, for the caller to refuse.
std::vector<std::string> ListItems(const std::string& value) {
  std::vector<std::string> items;
  for (size_t from = 0;;) {
    const size_t comma = value.find(',', from);
    items.push_back(value.substr(from, comma - from));
    if (comma == std::string::npos) return items;
    from = comma + 1;
  }
}

// A later --measure replaces an earlier one, as with every option.
Step SetMeasures(Reading& reading, const std::string& value) {
  std::vector<native_outputs::Measure> measures;
  for (const std::string& name : ListItems(value)) {
    const native_outputs::MeasureRow* row = native_outputs::MeasureNamed(name);
    if (row == nullptr) return Unknown("measure", name, native_outputs::kMeasureTable);
    if (std::find(measures.begin(), measures.end(), row->measure) != measures.end()) {
      return Problem("--measure names " + name + " twice");
    }
    measures.push_back(row->measure);
  }
  reading.result.batch.measures = measures;
  reading.result.batch.measure = measures.front();
  reading.result.batch.measureGiven = true;
  return {};
}

Step SetData(Reading& reading, const std::string& value) {
  if (value.empty()) return Problem("option '--data' needs a value");
  reading.result.batch.data.file = value;
  return {};
}

Step SetTargets(Reading& reading, const std::string& value) {
  std::vector<std::string> targets = ListItems(value);
  if (std::find(targets.begin(), targets.end(), std::string()) != targets.end()) {
    return Problem("--target has an empty column name: --target=COLUMN[,COLUMN...]");
  }
  reading.result.batch.data.targets = std::move(targets);
  return {};
}

constexpr Choice<native_outputs::Score> kScores[] = {{"accuracy", native_outputs::Score::Accuracy},
                                                      {"r2", native_outputs::Score::R2}};
constexpr Choice<native_outputs::Baseline> kBaselines[] = {{"zeros", native_outputs::Baseline::Zeros},
                                                           {"mean", native_outputs::Baseline::Mean}};
// The names --activations takes (sigmoid is logistic by its other name), kept as given.
constexpr Choice<std::string_view> kActivations[] = {{"identity", "identity"}, {"logistic", "logistic"},
                                                     {"sigmoid", "sigmoid"},   {"tanh", "tanh"},
                                                     {"relu", "relu"},         {"softmax", "softmax"}};

Step SetScore(Reading& reading, const std::string& value) {
  return Choose(kScores, "score", value, reading.result.batch.data.score);
}

Step SetBaseline(Reading& reading, const std::string& value) {
  return Choose(kBaselines, "baseline", value, reading.result.batch.data.baseline);
}

Step SetActivations(Reading& reading, const std::string& value) {
  std::vector<std::string> activations;
  for (const std::string& name : ListItems(value)) {
    if (Step step = Choose(kActivations, "activation", name, activations.emplace_back()); step.problem) {
      return step;
    }
  }
  reading.result.batch.data.activations = std::move(activations);
  return {};
}

// A whole number from `low` to `high`, written in decimal digits alone.
std::optional<uint64_t> WholeNumber(const std::string& value, uint64_t low, uint64_t high) {
  uint64_t number = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, number);
  if (value.empty() || error != std::errc() || stop != end || number < low || number > high) return std::nullopt;
  return number;
}

// The option being applied is the last one given.
template <typename Number, uint64_t kLow, uint64_t kHigh, Number native_outputs::DataOptions::*kField>
Step SetWholeNumber(Reading& reading, const std::string& value) {
  const std::optional<uint64_t> number = WholeNumber(value, kLow, kHigh);
  if (!number) {
    return Problem(std::string(reading.result.given.back()) + " must be a whole number from " + std::to_string(kLow) + " to " +
                   std::to_string(kHigh));
  }
  reading.result.batch.data.*kField = static_cast<Number>(*number);
  return {};
}

// The options: long name, short letter (0: none), whether it takes a value, whether it is a
// batch option, and what it does.
struct Option {
  std::string_view name;
  char letter;
  bool takesValue;
  bool batchOption;
  // The value is empty for an option that takes none.
  Step (*apply)(Reading& reading, const std::string& value);
};

constexpr Option kOptions[] = {
    {"--help", 'h', false, false,
     [](Reading& reading, const std::string&) { reading.result.action = Action::Help; return Step{true, {}}; }},
    {"--version", 'V', false, false,
     [](Reading& reading, const std::string&) { reading.result.action = Action::Version; return Step{true, {}}; }},
    {"--write", 0, false, true, [](Reading& reading, const std::string&) { reading.result.batch.write = true; return Step{}; }},
    {"--summary", 0, false, true,
     [](Reading& reading, const std::string&) { reading.result.batch.summary = true; return Step{}; }},
    {"--scale", 0, false, true, [](Reading& reading, const std::string&) { reading.result.batch.scale = true; return Step{}; }},
    {"--format", 0, true, true, SetFormat},
    {"--measure", 0, true, true, SetMeasures},
    {"--data", 0, true, true, SetData},
    {"--target", 0, true, true, SetTargets},
    {"--score", 0, true, true, SetScore},
    {"--repeats", 0, true, true, SetWholeNumber<unsigned, 1, kMostRepeats, &native_outputs::DataOptions::repeats>},
    {"--seed", 0, true, true, SetWholeNumber<uint64_t, 0, UINT64_MAX, &native_outputs::DataOptions::seed>},
    {"--baseline", 0, true, true, SetBaseline},
    {"--ig-steps", 0, true, true, SetWholeNumber<unsigned, 1, kMostSteps, &native_outputs::DataOptions::igSteps>},
    {"--profile-points", 0, true, true,
     SetWholeNumber<unsigned, 2, kMostSteps, &native_outputs::DataOptions::profilePoints>},
    {"--activations", 0, true, true, SetActivations},
};

const Option* OptionNamed(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

const Option* OptionLettered(char letter) {
  for (const Option& option : kOptions) {
    // Without the test for 0, a NUL character in a bundle would match the first option that has no
    // letter.
    if (option.letter != 0 && option.letter == letter) return &option;
  }
  return nullptr;
}

Step TakeFileName(Reading& reading, const std::string& argument) {
  if (argument == "-" && !reading.optionsEnded) {
    return Problem("'-': standard input cannot be a weight file; name the .mtx file");
  }
  reading.result.batch.files.push_back(argument);
  return {};
}

// "--name", "--name=value" or "--name value" (the value is then the next argument, taken here).
Step TakeLongOption(Reading& reading, const std::vector<std::string>& arguments, size_t& k) {
  const std::string& argument = arguments[k];
  const size_t equals = argument.find('=');
  const std::string name = argument.substr(0, equals);
  const Option* option = OptionNamed(name);
  if (option == nullptr) return Problem("unknown option " + native::MessageQuote(name, '\''));
  std::string value;
  if (!option->takesValue && equals != std::string::npos) return Problem("option '" + name + "' takes no value");
  if (option->takesValue && equals != std::string::npos) {
    value = argument.substr(equals + 1);
  } else if (option->takesValue && k + 1 < arguments.size()) {
    value = arguments[++k];
  } else if (option->takesValue) {
    return Problem("option '" + name + "' needs a value");
  }
  reading.batchOption = reading.batchOption || option->batchOption;
  reading.result.given.push_back(option->name);
  return option->apply(reading, value);
}

// Bundled letters, "-hV": the first that ends the reading decides.
Step TakeShortOptions(Reading& reading, const std::string& argument) {
  for (size_t c = 1; c < argument.size(); ++c) {
    const Option* option = OptionLettered(argument[c]);
    if (option == nullptr) {
      return Problem("unknown option " + native::MessageQuote(std::string("-") + argument[c], '\''));
    }
    if (const Step step = option->apply(reading, {}); step.done || step.problem) return step;
  }
  return {};
}

Step TakeArgument(Reading& reading, const std::vector<std::string>& arguments, size_t& k) {
  const std::string& argument = arguments[k];
  // The size test sends the empty string and a lone "-" to TakeFileName, which refuses the latter
  // before "--".
  if (reading.optionsEnded || argument.size() < 2 || argument[0] != '-') return TakeFileName(reading, argument);
  // Tested before the long options, whose prefix it shares; there it would be looked up as an
  // option and refused.
  if (argument == "--") {
    reading.optionsEnded = true;
    return {};
  }
  if (argument.starts_with("--")) return TakeLongOption(reading, arguments, k);
  return TakeShortOptions(reading, argument);
}

// Starts from fresh Arguments, so files and options read before the problem are dropped.
Arguments UsageError(std::string problem) {
  Arguments result;
  result.action = Action::UsageError;
  result.problem = std::move(problem);
  return result;
}

}  // namespace

Arguments ParseArguments(const std::vector<std::string>& arguments) {
  Reading reading;
  for (size_t k = 0; k < arguments.size(); ++k) {
    Step step = TakeArgument(reading, arguments, k);
    if (step.problem) return UsageError(std::move(*step.problem));
    if (step.done) return reading.result;
  }
  if (!reading.result.batch.files.empty()) {
    reading.result.action = Action::Batch;
  } else if (reading.batchOption) {
    return UsageError("no weight file given");
  }
  if (std::string problem = MeasureUsageProblem(reading.result); !problem.empty()) return UsageError(std::move(problem));
  return reading.result;
}

}  // namespace rlx::cli
