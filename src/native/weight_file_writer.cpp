#include "native/weight_file_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "native/cut_definition_names.h"
#include "native/weight_columns.h"

namespace rlx::native {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr double kScaledLargest = 9.999;
constexpr double kWarnedChange = 1e-3;
constexpr size_t kNameWidth = 8;
constexpr size_t kLongestSource = 1'000;

std::string Shortest(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The source as a preamble line can show it: no line end, no end-of-file mark, no other bytes
// a reader of the file would stumble over.
std::string PrintableSource(const std::string& source) {
  std::string shown = source.substr(0, kLongestSource);
  for (char& c : shown) {
    if (c < ' ' || c > '~') c = '?';
  }
  return shown;
}

std::string WeightNamed(size_t layer, size_t to, size_t from) {
  return layer == 0
             ? "the weight from input " + std::to_string(from + 1) + " into hidden unit " + std::to_string(to + 1)
             : "the weight from hidden unit " + std::to_string(from + 1) + " into output " + std::to_string(to + 1);
}

void RefuseMismatchedLayers(const Network& network) {
  bool matched = network.layers.size() + 1 == network.sizes.size();
  for (size_t k = 0; matched && k < network.layers.size(); ++k) {
    const WeightMatrix& layer = network.layers[k];
    matched = layer.rows == network.sizes[k + 1] && layer.columns == network.sizes[k] &&
              layer.values.size() == layer.rows * layer.columns;
  }
  if (!matched) throw WeightFileRefusal("the network's weights do not match its layer sizes");
}

void RefuseNonFiniteWeights(const Network& network) {
  for (size_t k = 0; k < network.layers.size(); ++k) {
    const WeightMatrix& layer = network.layers[k];
    for (size_t to = 0; to < layer.rows; ++to) {
      for (size_t from = 0; from < layer.columns; ++from) {
        if (std::isfinite(layer(to, from))) continue;
        throw WeightFileRefusal(WeightNamed(k, to, from) + ", " + Shortest(layer(to, from)) +
                                ", is not a finite number");
      }
    }
  }
}

// Each layer's factor: 9.999 over its largest magnitude; 1 for a layer of zeros.
std::vector<double> ScaleFactors(const Network& network, bool scale) {
  std::vector<double> factors;
  for (size_t k = 0; k < network.layers.size(); ++k) {
    double largest = 0.0;
    for (double weight : network.layers[k].values) largest = std::fmax(largest, std::fabs(weight));
    const double factor = scale && largest > 0.0 ? kScaledLargest / largest : 1.0;
    if (!std::isfinite(factor)) {
      throw WeightFileRefusal("layer " + std::to_string(k + 1) + " cannot be scaled: its largest weight, " +
                              Shortest(largest) + ", is too small");
    }
    factors.push_back(factor);
  }
  return factors;
}

// Writes one block of lines (its weights all finite), keeping the weights as the program will
// read them back.
void WriteBlock(const WeightMatrix& layer, size_t index, std::string& text, WeightMatrix& readBack) {
  for (size_t to = 0; to < layer.rows; ++to) {
    for (size_t from = 0; from < layer.columns; ++from) {
      const double weight = layer(to, from);
      const std::optional<std::string> column = WeightColumnText(weight);
      if (!column) {
        throw WeightFileRefusal(WeightNamed(index, to, from) + ", " + Shortest(weight) +
                                ", is beyond what a column of the weight file holds");
      }
      text += *column;
      readBack(to, from) = ColumnValue(*column);
    }
    text += kLineEnd;
  }
}

std::string Preamble(const WeightFileOptions& options, const std::vector<double>& factors, double relevanceFactor) {
  std::string preamble = "weight matrix written by rlx      from " + PrintableSource(options.source);
  preamble += kLineEnd;
  if (options.scale) {
    preamble += "scaled      input to hidden x " + Shortest(factors[0]) + "      hidden to output x " +
                Shortest(factors[1]) + "      relevance and signed x " + Shortest(relevanceFactor) +
                "      share and garson as unscaled";
    preamble += kLineEnd;
  }
  return preamble;
}

std::string NameLine(const std::vector<std::string>& names) {
  std::string line;
  for (const std::string& name : names) line += name + std::string(kNameWidth - name.size(), ' ');
  return line + std::string(kLineEnd);
}

std::optional<std::string> DefinitionText(const Network& network, std::vector<std::string>& warnings) {
  if (network.inputNames.empty() && network.outputNames.empty()) return std::nullopt;
  std::vector<std::string> inputNames = network.inputNames, outputNames = network.outputNames;
  inputNames.resize(network.sizes.front());
  outputNames.resize(network.sizes.back());
  DefinitionNames names = NamesForDefinitionFile(inputNames, outputNames);
  warnings.insert(warnings.end(), names.warnings.begin(), names.warnings.end());
  return "network definition written by rlx" + std::string(kLineEnd) + "layers 3   inputs " +
         std::to_string(network.sizes.front()) + "   outputs " + std::to_string(network.sizes.back()) +
         std::string(kLineEnd) + NameLine(names.inputNames) + NameLine(names.outputNames) +
         "minimum error unknown   epochs unknown" + std::string(kLineEnd);
}

// Where the relevance read back, divided by factor, differs most from `before`, as a fraction
// of the largest relevance of its output.
struct Change {
  double fraction = 0.0;
  size_t output = 0, input = 0;
};

void FindLargestChange(const WeightMatrix& before, const WeightMatrix& after, long double factor, Change& change) {
  for (size_t o = 0; o < before.rows; ++o) {
    double largest = 0.0;
    for (size_t i = 0; i < before.columns; ++i) largest = std::fmax(largest, before(o, i));
    if (!(largest > 0.0) || !std::isfinite(largest)) continue;
    for (size_t i = 0; i < before.columns; ++i) {
      const double fraction = static_cast<double>(std::fabs(after(o, i) / factor - before(o, i)) / largest);
      if (fraction > change.fraction) change = {fraction, o, i};
    }
  }
}

// Judged at the scale written, where no relevance is beyond a double, and for a scaled network
// also against the network as given, since scaling a layer whose weights span more than a
// double's range loses its smallest ones. A network whose own relevance is beyond a double is
// judged at the written scale alone.
void JudgeRounding(const Network& network, const Network& written, const Network& readBack,
                   const RelevanceFunction& relevanceOf, WeightFile& file) {
  if (!relevanceOf) return;
  const WeightMatrix after = relevanceOf(readBack);
  Change change;
  FindLargestChange(relevanceOf(written), after, 1.0L, change);
  if (file.scaleFactors[0] != 1.0 || file.scaleFactors[1] != 1.0) {
    try {
      FindLargestChange(relevanceOf(network), after,
                        static_cast<long double>(file.scaleFactors[0]) * file.scaleFactors[1], change);
    } catch (const std::runtime_error&) {
    }
  }
  file.largestRelevanceChange = change.fraction;
  if (change.fraction <= kWarnedChange) return;
  char percent[32];
  std::snprintf(percent, sizeof percent, "%.2f %%", 100.0 * change.fraction);
  file.warnings.push_back("rounding to the weight file's columns changes the relevance of input " +
                          std::to_string(change.input + 1) + " for output " + std::to_string(change.output + 1) +
                          " by " + percent + " of that output's largest relevance");
}

}  // namespace

WeightFile WriteWeightFile(const Network& network, const WeightFileOptions& options,
                           const RelevanceFunction& relevanceOf) {
  RefuseBeyondFullScreenLimits(network);
  RefuseMismatchedLayers(network);
  RefuseNonFiniteWeights(network);
  WeightFile file;
  file.scaleFactors = ScaleFactors(network, options.scale);
  file.relevanceFactor = file.scaleFactors[0] * file.scaleFactors[1];

  Network written = network;
  for (size_t k = 0; k < written.layers.size(); ++k) {
    for (double& weight : written.layers[k].values) weight *= file.scaleFactors[k];
  }
  Network readBack = written;
  std::string blocks = "weights matrix 3 " + std::to_string(network.sizes[0]) + " " + std::to_string(network.sizes[1]) +
                       " " + std::to_string(network.sizes[2]) + " " + std::string(kLineEnd);
  WriteBlock(written.layers[0], 0, blocks, readBack.layers[0]);
  blocks += kLineEnd;  // the separator
  WriteBlock(written.layers[1], 1, blocks, readBack.layers[1]);
  file.weights = Preamble(options, file.scaleFactors, file.relevanceFactor) + blocks;

  file.definition = DefinitionText(network, file.warnings);
  JudgeRounding(network, written, readBack, relevanceOf, file);
  return file;
}

}  // namespace rlx::native
