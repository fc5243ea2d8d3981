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

std::string JsonMatrix(const std::vector<std::vector<double>>& values) {
  std::string out = "[";
  for (size_t o = 0; o < values.size(); ++o) {
    out += o > 0 ? ",[" : "[";
    for (size_t i = 0; i < values[o].size(); ++i) {
      if (i > 0) out += ",";
      out += std::isfinite(values[o][i]) ? ShortestDecimal(values[o][i]) : "null";
    }
    out += "]";
  }
  return out + "]";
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
  return line + "}\n";
}

}  // namespace rlx::native_outputs
