#include <cmath>
#include <cstdio>

#include "native_outputs/measure_table.h"
#include "native_outputs/number_text.h"
#include "native_outputs/outputs.h"
#include "native_outputs/text_fields.h"
#include "native/utf8.h"

namespace rlx::native_outputs {
namespace {

std::string JsonNames(const std::vector<std::string>& names, int count) {
  std::string out = "[";
  for (int k = 0; k < count; ++k) {
    if (k > 0) out += ",";
    out += JsonString(names.empty() ? std::string() : names[static_cast<size_t>(k)]);
  }
  return out + "]";
}

std::string JsonNumber(double value) { return std::isfinite(value) ? ShortestDecimal(value) : "null"; }

std::string JsonArray(const double* values, size_t count) {
  std::string out = "[";
  for (size_t k = 0; k < count; ++k) {
    if (k > 0) out += ",";
    out += JsonNumber(values[k]);
  }
  return out + "]";
}

std::string JsonArray(const std::vector<double>& values) { return JsonArray(values.data(), values.size()); }

std::string JsonMatrix(const std::vector<std::vector<double>>& values) {
  std::string out = "[";
  for (size_t o = 0; o < values.size(); ++o) out += (o > 0 ? "," : "") + JsonArray(values[o]);
  return out + "]";
}

// value: [input][group][output][point].
std::string JsonProfile(const ProfileValues& profile, size_t outputs) {
  std::string values = "[";
  for (size_t i = 0; i < profile.x.size(); ++i) {
    values += i > 0 ? ",[" : "[";
    for (size_t g = 0; g < profile.groups.size(); ++g) {
      values += g > 0 ? ",[" : "[";
      for (size_t o = 0; o < outputs; ++o) {
        values += (o > 0 ? "," : "") + JsonArray(&profile.value[((i * profile.groups.size() + g) * outputs + o) * profile.points],
                                                 profile.points);
      }
      values += "]";
    }
    values += "]";
  }
  return "{\"quantiles\":" + JsonArray(profile.groups) + ",\"x\":" + JsonMatrix(profile.x) + ",\"value\":" + values + "]}";
}

// The measures from data the network holds, each after a comma.
std::string JsonDataMeasures(const MeasuredNetwork& network) {
  std::string out;
  if (!network.gradient.empty()) out += ",\"gradient\":" + JsonMatrix(network.gradient);
  if (!network.sensitivity.empty()) out += ",\"sensitivity\":" + JsonMatrix(network.sensitivity);
  if (const auto& ig = network.integratedGradients) {
    out += ",\"integratedGradients\":{\"meanAbs\":" + JsonMatrix(ig->meanAbs) + ",\"mean\":" + JsonMatrix(ig->mean) +
           ",\"completenessGap\":" + JsonArray(ig->completenessGap) + "}";
  }
  if (network.profile) out += ",\"profile\":" + JsonProfile(*network.profile, static_cast<size_t>(network.outputs));
  if (const auto& permutation = network.permutation) {
    out += ",\"permutation\":{\"score\":" + JsonString(permutation->score) +
           ",\"baseline\":" + JsonNumber(permutation->baseline) + ",\"mean\":" + JsonArray(permutation->mean) +
           ",\"sd\":" + JsonArray(permutation->sd) + "}";
  }
  if (const auto& agreement = network.agreement) {
    std::string names = "[", w = "[";
    for (size_t k = 0; k < agreement->measures.size(); ++k) names += (k > 0 ? "," : "") + JsonString(agreement->measures[k]);
    for (size_t o = 0; o < agreement->kendallW.size(); ++o) {
      w += (o > 0 ? "," : "") + (agreement->kendallW[o] ? JsonNumber(*agreement->kendallW[o]) : std::string("null"));
    }
    out += ",\"agreement\":{\"measures\":" + names + "],\"meanRank\":" + JsonMatrix(agreement->meanRank) +
           ",\"kendallW\":" + w + "]}";
  }
  return out;
}

}  // namespace

// The sizes of every layer; "hidden" is the one hidden layer's units, null for a deeper network.
// Every measure read off the weights under its name, in the table's order: "relevance" and
// "unrounded" are both the relevance before rounding down, the one as it always was, the other
// under the name --measure gives it; one that the network has no values of (Garson's index of a
// deeper network) is null.
std::string JsonLine(const MeasuredNetwork& network) {
  std::string layers = "[";
  for (size_t k = 0; k < network.sizes.size(); ++k) layers += (k > 0 ? "," : "") + std::to_string(network.sizes[k]);
  layers += "]";
  const bool oneHiddenLayer = network.sizes.size() <= 3;
  std::string line = "{\"file\":" + JsonString(native::ValidUtf8(network.file)) +
                     ",\"inputs\":" + std::to_string(network.inputs) +
                     ",\"hidden\":" + (oneHiddenLayer ? std::to_string(network.hidden) : std::string("null")) +
                     ",\"outputs\":" + std::to_string(network.outputs) + ",\"layers\":" + layers +
                     ",\"inputNames\":" + JsonNames(network.inputNames, network.inputs) +
                     ",\"outputNames\":" + JsonNames(network.outputNames, network.outputs);
  for (const MeasureRow& row : kMeasureTable) {
    if (row.needsData) continue;
    const std::vector<std::vector<double>>& values = ValuesOf(network, row.measure);
    line += ",\"" + std::string(row.name) + "\":" + (values.empty() ? std::string("null") : JsonMatrix(values));
  }
  return line + JsonDataMeasures(network) + "}\n";
}

}  // namespace rlx::native_outputs
