#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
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

// Room for any value but a whole number of 16 digits or more: the shortest decimal of a double
// takes at most 24 characters.
constexpr size_t kValueRoom = 32;

// The value's text at `at`, as WholeDigits or ShortestDecimal writes it; its end, or nullptr for
// a whole number too long for the room (those take the slow path).
char* WriteValue(char* at, double value, Measure measure) {
  if (measure != Measure::Relevance) return std::to_chars(at, at + kValueRoom, value).ptr;
  if (!(std::fabs(value) < 1e15)) return nullptr;
  auto whole = static_cast<long long>(value);  // toward zero; down for a negative fraction
  if (static_cast<double>(whole) > value) --whole;
  return std::to_chars(at, at + kValueRoom, whole).ptr;
}

}  // namespace

std::string CsvHeader() { return "file,input,name,output,outputName,value\r\n"; }

std::string CsvRows(const Network& network, Measure measure) {
  std::string rows;
  AppendCsvRows(rows, network, measure);
  return rows;
}

void AppendCsvRows(std::string& rows, const Network& network, Measure measure) {
  const std::string file = CsvField(network.file);
  rows.reserve(rows.size() + static_cast<size_t>(network.inputs) * static_cast<size_t>(network.outputs) * (file.size() + 32));
  // Each row is the input's part, the output's part and the value: the parts are made once, and
  // a row is put together in `row` behind its input's part, to go into the table in one piece.
  std::vector<std::string> outputParts;
  size_t longestOutputPart = 0;
  for (int o = 1; o <= network.outputs; ++o) {
    outputParts.push_back(std::to_string(o) + "," + CsvField(OutputLabel(network, o)) + ",");
    longestOutputPart = std::max(longestOutputPart, outputParts.back().size());
  }
  const std::vector<std::vector<double>>& values = measure == Measure::Relevance ? network.relevance
                                                   : measure == Measure::Signed  ? network.signedSum
                                                                                 : network.share;
  std::string row;
  for (int i = 1; i <= network.inputs; ++i) {
    const size_t ii = static_cast<size_t>(i - 1);
    row.assign(file).append(",").append(std::to_string(i)).append(",");
    row.append(CsvField(network.inputNames.empty() ? std::string() : ShownName(network.inputNames[ii]))).append(",");
    const size_t inputPart = row.size();
    row.resize(inputPart + longestOutputPart + kValueRoom + 2);
    for (size_t oi = 0; oi < outputParts.size(); ++oi) {
      char* at = row.data() + inputPart;
      std::memcpy(at, outputParts[oi].data(), outputParts[oi].size());
      at += outputParts[oi].size();
      const double value = values[oi][ii];
      char* end = WriteValue(at, value, measure);
      if (end == nullptr) {
        rows.append(row.data(), static_cast<size_t>(at - row.data())).append(WholeDigits(value)).append("\r\n");
        continue;
      }
      *end++ = '\r';
      *end++ = '\n';
      rows.append(row.data(), static_cast<size_t>(end - row.data()));
    }
  }
}

}  // namespace rlx::batch
