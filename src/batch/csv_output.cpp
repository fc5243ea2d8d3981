#include <vector>

#include "batch/number_text.h"
#include "batch/outputs.h"

namespace rlx::batch {
namespace {

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string CsvHeader() { return "file,input,name,output,outputName,value\r\n"; }

std::string CsvRows(const Network& network, Measure measure) {
  std::string rows;
  rows.reserve(static_cast<size_t>(network.inputs) * static_cast<size_t>(network.outputs) * (network.file.size() + 32));
  const std::string file = CsvField(network.file);
  // Each row is the input's part, the output's part and the value: the parts are made once.
  std::vector<std::string> outputParts;
  for (int o = 1; o <= network.outputs; ++o) {
    outputParts.push_back(std::to_string(o) + "," + CsvField(OutputLabel(network, o)) + ",");
  }
  for (int i = 1; i <= network.inputs; ++i) {
    const size_t ii = static_cast<size_t>(i - 1);
    const std::string inputPart =
        file + "," + std::to_string(i) + "," +
        CsvField(network.inputNames.empty() ? std::string() : ShownName(network.inputNames[ii])) + ",";
    for (int o = 1; o <= network.outputs; ++o) {
      const size_t oi = static_cast<size_t>(o - 1);
      rows.append(inputPart).append(outputParts[oi]);
      switch (measure) {
        case Measure::Relevance: AppendWholeDigits(rows, network.relevance[oi][ii]); break;
        case Measure::Signed: rows.append(ShortestDecimal(network.signedSum[oi][ii])); break;
        case Measure::Share: rows.append(ShortestDecimal(network.share[oi][ii])); break;
      }
      rows.append("\r\n");
    }
  }
  return rows;
}

}  // namespace rlx::batch
