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
  const std::string file = CsvField(network.file);
  for (int i = 1; i <= network.inputs; ++i) {
    const std::string inputName =
        CsvField(network.inputNames.empty() ? std::string() : ShownName(network.inputNames[static_cast<size_t>(i - 1)]));
    for (int o = 1; o <= network.outputs; ++o) {
      const size_t oi = static_cast<size_t>(o - 1), ii = static_cast<size_t>(i - 1);
      std::string value;
      switch (measure) {
        case Measure::Relevance: value = WholeDigits(network.relevance[oi][ii]); break;
        case Measure::Signed: value = ShortestDecimal(network.signedSum[oi][ii]); break;
        case Measure::Share: value = ShortestDecimal(network.share[oi][ii]); break;
      }
      rows += file + "," + std::to_string(i) + "," + inputName + "," + std::to_string(o) + "," +
              CsvField(OutputLabel(network, o)) + "," + value + "\r\n";
    }
  }
  return rows;
}

}  // namespace rlx::batch
