#include "cli/arguments.h"

#include <optional>
#include <string_view>

#include "native/message_text.h"

namespace rlx::cli {
namespace {

// What the reading has found so far.
struct Reading {
  Arguments result;
  bool batchOption = false;  // a batch option was given: a weight file must be too
  bool optionsEnded = false;
};

// What one argument did: nothing more to read (--help, --version), or a usage problem.
struct Step {
  bool done = false;
  std::optional<std::string> problem;
};

Step Problem(std::string text) { return {false, std::move(text)}; }

Step SetFormat(Reading& reading, const std::string& value) {
  static constexpr std::pair<std::string_view, native_outputs::Format> kFormats[] = {
      {"rlx", native_outputs::Format::Rlx}, {"csv", native_outputs::Format::Csv}, {"json", native_outputs::Format::Json},
      {"svg", native_outputs::Format::Svg}, {"mtx", native_outputs::Format::Mtx}};
  for (const auto& [name, format] : kFormats) {
    if (value == name) {
      reading.result.batch.format = format;
      return {};
    }
  }
  return Problem("unknown format " + native::MessageQuote(value, '\'') + " (rlx, csv, json, svg or mtx)");
}

Step SetMeasure(Reading& reading, const std::string& value) {
  static constexpr std::pair<std::string_view, native_outputs::Measure> kMeasures[] = {
      {"relevance", native_outputs::Measure::Relevance}, {"signed", native_outputs::Measure::Signed}, {"share", native_outputs::Measure::Share},
      {"garson", native_outputs::Measure::Garson},       {"unrounded", native_outputs::Measure::Unrounded}};
  for (const auto& [name, measure] : kMeasures) {
    if (value == name) {
      reading.result.batch.measure = measure;
      reading.result.batch.measureGiven = true;
      return {};
    }
  }
  return Problem("unknown measure " + native::MessageQuote(value, '\'') +
                 " (relevance, unrounded, signed, share or garson)");
}

// The options: long name, short letter (0: none), whether it takes a value, whether it is a
// batch option, and what it does.
struct Option {
  std::string_view name;
  char letter;
  bool takesValue;
  bool batchOption;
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
    {"--measure", 0, true, true, SetMeasure},
};

const Option* OptionNamed(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

const Option* OptionLettered(char letter) {
  for (const Option& option : kOptions) {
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
  if (reading.optionsEnded || argument.size() < 2 || argument[0] != '-') return TakeFileName(reading, argument);
  if (argument == "--") {
    reading.optionsEnded = true;
    return {};
  }
  if (argument.starts_with("--")) return TakeLongOption(reading, arguments, k);
  return TakeShortOptions(reading, argument);
}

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
  return reading.result;
}

}  // namespace rlx::cli
