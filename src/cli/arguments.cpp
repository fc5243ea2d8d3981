#include "cli/arguments.h"

#include <optional>

namespace rlx::cli {
namespace {

std::optional<batch::Format> FormatNamed(const std::string& name) {
  if (name == "rlx") return batch::Format::Rlx;
  if (name == "csv") return batch::Format::Csv;
  if (name == "json") return batch::Format::Json;
  if (name == "svg") return batch::Format::Svg;
  return std::nullopt;
}

std::optional<batch::Measure> MeasureNamed(const std::string& name) {
  if (name == "relevance") return batch::Measure::Relevance;
  if (name == "signed") return batch::Measure::Signed;
  if (name == "share") return batch::Measure::Share;
  return std::nullopt;
}

Arguments Problem(std::string text) {
  Arguments result;
  result.action = Action::UsageError;
  result.problem = std::move(text);
  return result;
}

}  // namespace

Arguments ParseArguments(const std::vector<std::string>& arguments) {
  Arguments result;
  bool batchOption = false;
  bool optionsEnded = false;
  for (size_t k = 0; k < arguments.size(); ++k) {
    const std::string& argument = arguments[k];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      if (argument == "-" && !optionsEnded) {
        return Problem("'-': standard input cannot be a weight file; name the .mtx file");
      }
      result.batch.files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument.starts_with("--")) {
      const size_t equals = argument.find('=');
      const std::string name = argument.substr(0, equals);
      if (name == "--help" || name == "--version") {
        if (equals != std::string::npos) return Problem("option '" + name + "' takes no value");
        result.action = name == "--help" ? Action::Help : Action::Version;
        return result;
      }
      if (name == "--write") {
        if (equals != std::string::npos) return Problem("option '--write' takes no value");
        result.batch.write = true;
        batchOption = true;
        continue;
      }
      if (name == "--format" || name == "--measure") {
        std::string value;
        if (equals != std::string::npos) {
          value = argument.substr(equals + 1);
        } else if (k + 1 < arguments.size()) {
          value = arguments[++k];
        } else {
          return Problem("option '" + name + "' needs a value");
        }
        batchOption = true;
        if (name == "--format") {
          auto format = FormatNamed(value);
          if (!format) return Problem("unknown format '" + value + "' (rlx, csv, json or svg)");
          result.batch.format = *format;
        } else {
          auto measure = MeasureNamed(value);
          if (!measure) return Problem("unknown measure '" + value + "' (relevance, signed or share)");
          result.batch.measure = *measure;
        }
        continue;
      }
      return Problem("unknown option '" + name + "'");
    }
    for (size_t c = 1; c < argument.size(); ++c) {
      switch (argument[c]) {
        case 'h': result.action = Action::Help; return result;
        case 'V': result.action = Action::Version; return result;
        default: return Problem(std::string("unknown option '-") + argument[c] + "'");
      }
    }
  }
  if (!result.batch.files.empty()) {
    result.action = Action::Batch;
  } else if (batchOption) {
    return Problem("no weight file given");
  }
  return result;
}

}  // namespace rlx::cli
