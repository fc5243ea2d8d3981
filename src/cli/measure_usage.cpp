#include "cli/measure_usage.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/usage.h"
#include "native_outputs/format_table.h"
#include "native_outputs/measure_table.h"

namespace rlx::cli {
namespace {

using native_outputs::Measure;

bool Names(const native_outputs::Options& options, Measure measure) {
  return std::find(options.measures.begin(), options.measures.end(), measure) != options.measures.end();
}

bool Given(const Arguments& arguments, std::string_view option) {
  return std::find(arguments.given.begin(), arguments.given.end(), option) != arguments.given.end();
}

// The first measure from data named, or null.
const native_outputs::MeasureRow* FirstDataMeasure(const native_outputs::Options& options) {
  for (Measure measure : options.measures) {
    if (native_outputs::RowOf(measure).needsData) return &native_outputs::RowOf(measure);
  }
  return nullptr;
}

std::string DataMeasureNames() {
  std::vector<std::string> names;
  for (const native_outputs::MeasureRow& row : native_outputs::kMeasureTable) {
    if (row.needsData) names.emplace_back(row.name);
  }
  return InWords(names);
}

// "csv, json or svg: use --format=csv, --format=json or --format=svg"
std::string MeasuringFormats() {
  std::vector<std::string> names, options;
  for (const native_outputs::FormatRow& row : native_outputs::kFormatTable) {
    if (!row.showsAnyMeasure) continue;
    names.emplace_back(row.name);
    options.push_back("--format=" + std::string(row.name));
  }
  return InWords(names) + ": use " + InWords(options);
}

// An option that does something only for some measures, given without them.
std::string OptionWithoutItsMeasure(const Arguments& arguments, bool dataMeasure) {
  struct Rule {
    std::string_view option;
    std::optional<Measure> measure;  // the measure it goes with; none: any measure from data
  };
  static constexpr std::array<Rule, 9> kRules{{
      {"--data", std::nullopt},
      {"--activations", std::nullopt},
      {"--target", Measure::Permutation},
      {"--score", Measure::Permutation},
      {"--repeats", Measure::Permutation},
      {"--seed", Measure::Permutation},
      {"--baseline", Measure::IntegratedGradients},
      {"--ig-steps", Measure::IntegratedGradients},
      {"--profile-points", Measure::Profile},
  }};
  const native_outputs::Options& options = arguments.batch;
  for (const Rule& rule : kRules) {
    if (!Given(arguments, rule.option)) continue;
    if (!rule.measure && !dataMeasure) {
      return std::string(rule.option) + " goes with a measure from data: " + DataMeasureNames();
    }
    if (rule.measure && !Names(options, *rule.measure)) {
      return std::string(rule.option) + " goes with --measure=" + std::string(native_outputs::RowOf(*rule.measure).name);
    }
  }
  return {};
}

// Whether the data may hold the target itself: see MeasureUsageProblem.
bool DataMayHoldItsTarget(const std::string& file) {
  if (file == "-") return true;
  std::ifstream data(file, std::ios::binary);
  std::array<char, 4> start{};
  if (!data.read(start.data(), start.size())) return !data.is_open();
  return std::string_view(start.data(), start.size()) == std::string_view("PK\3\4", 4);
}

}  // namespace

std::string MeasureUsageProblem(const Arguments& arguments) {
  const native_outputs::Options& options = arguments.batch;
  const native_outputs::MeasureRow* dataMeasure = FirstDataMeasure(options);
  if (dataMeasure != nullptr && options.data.file.empty()) {
    return "--measure=" + std::string(dataMeasure->name) + " needs --data=FILE, or --data=- for standard input";
  }
  if (dataMeasure != nullptr && !native_outputs::RowOf(options.format).showsAnyMeasure) {
    return "--measure=" + std::string(dataMeasure->name) + " gives " + MeasuringFormats();
  }
  if (std::string problem = OptionWithoutItsMeasure(arguments, dataMeasure != nullptr); !problem.empty()) return problem;
  const bool profile = Names(options, Measure::Profile);
  if (options.summary && options.measures.size() > 1) return "--summary takes one measure: name one in --measure";
  if (options.summary && profile) return "--summary takes no profile: leave out --summary";
  if (profile && options.measures.size() > 1 &&
      (options.format == native_outputs::Format::Csv || options.format == native_outputs::Format::Svg)) {
    return "profile stands alone in csv and svg: name it alone in --measure, or use --format=json";
  }
  if (Names(options, Measure::Permutation) && options.data.targets.empty() && !DataMayHoldItsTarget(options.data.file)) {
    return "--measure=permutation needs a target: --target=COLUMN, or y in the .npz archive --data names";
  }
  return {};
}

}  // namespace rlx::cli
