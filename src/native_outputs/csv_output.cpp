#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "native_outputs/number_text.h"
#include "native_outputs/outputs.h"
#include "native_outputs/text_fields.h"

namespace rlx::native_outputs {
namespace {

// The parts of a row are copied in whole chunks: each part's text is padded to them, and the table
// keeps a chunk of room behind its end.
constexpr size_t kChunk = 16;

struct Part {
  std::string padded;
  size_t length = 0;
};

Part PartOf(std::string text) {
  Part part{std::move(text), 0};
  part.length = part.padded.size();
  part.padded.resize((part.length + kChunk - 1) / kChunk * kChunk);
  return part;
}

char* Put(char* at, const Part& part) {
  for (size_t k = 0; k < part.length; k += kChunk) std::memcpy(at + k, part.padded.data() + k, kChunk);
  return at + part.length;
}

// The longest value text but a whole number beyond 15 digits: "-1000000000000000" for a whole
// number, and "-2.2250738585072014e-308" for the shortest decimal of a double.
size_t ValueRoom(Measure measure) { return measure == Measure::Relevance ? 17 : 24; }

bool FitsValueRoom(double value, Measure measure) { return measure != Measure::Relevance || std::fabs(value) < 1e15; }

// The text of a value that fits the room at `at`, as WholeDigits or ShortestDecimal writes it;
// its end.
char* PutValue(char* at, double value, Measure measure) {
  if (measure != Measure::Relevance) return std::to_chars(at, at + ValueRoom(measure), value).ptr;
  auto whole = static_cast<long long>(value);  // toward zero; down for a negative fraction
  if (static_cast<double>(whole) > value) --whole;
  if (whole >= 0 && whole < 100) {  // most of a table's numbers
    if (whole >= 10) *at++ = static_cast<char>('0' + whole / 10);
    *at++ = static_cast<char>('0' + whole % 10);
    return at;
  }
  return std::to_chars(at, at + ValueRoom(measure), whole).ptr;
}

}  // namespace

std::string CsvHeader() { return "file,input,name,output,outputName,value\r\n"; }

std::string CsvRows(const MeasuredNetwork& network, Measure measure) {
  std::string rows;
  AppendCsvRows(rows, network, measure);
  return rows;
}

void AppendCsvRows(std::string& rows, const MeasuredNetwork& network, Measure measure) {
  AppendCsvRows(rows, network, measure, std::string());
}

void AppendCsvRows(std::string& rows, const MeasuredNetwork& network, Measure measure, const std::string& measureColumn) {
  const std::string file = (measureColumn.empty() ? std::string() : CsvField(measureColumn) + ",") + CsvField(network.file);
  const auto inputs = static_cast<size_t>(network.inputs);
  const bool permutation = measure == Measure::Permutation && network.permutation;
  const std::vector<std::vector<double>> permutationMeans =
      permutation ? std::vector<std::vector<double>>{network.permutation->mean} : std::vector<std::vector<double>>();
  const std::vector<std::vector<double>>& values = permutation ? permutationMeans : ValuesOf(network, measure);
  const size_t outputs = values.size();
  // Each row is its input's part, its output's part and the value: the parts are made once, and
  // the rows are written straight into room made for the longest of them.
  std::vector<Part> outputParts;
  size_t longestOutputPart = 0;
  for (int o = 1; o <= static_cast<int>(outputs); ++o) {
    outputParts.push_back(PartOf(permutation ? "," + CsvField(network.permutation->score) + ","
                                             : std::to_string(o) + "," + CsvField(OutputLabel(network, o)) + ","));
    longestOutputPart = std::max(longestOutputPart, outputParts.back().length);
  }
  // The names once per network; the input's part is made again for each input, in one buffer.
  std::vector<std::string> names(network.inputNames.empty() ? 0 : inputs);
  size_t longestName = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    names[i] = CsvField(network.inputNames[i]);
    longestName = std::max(longestName, names[i].size());
  }
  const size_t longestInputPart = file.size() + std::to_string(inputs).size() + longestName + 3;
  const size_t start = rows.size();
  rows.resize(start + inputs * outputs * (longestInputPart + longestOutputPart + ValueRoom(measure) + 2) + kChunk);
  char* at = rows.data() + start;
  Part inputPart;
  inputPart.padded.reserve(longestInputPart + kChunk);
  for (size_t i = 0; i < inputs; ++i) {
    char number[24];
    inputPart.padded.assign(file).append(1, ',').append(number, std::to_chars(number, number + sizeof number, i + 1).ptr);
    inputPart.padded.append(1, ',');
    if (!names.empty()) inputPart.padded.append(names[i]);
    inputPart.padded.append(1, ',');
    inputPart.length = inputPart.padded.size();
    inputPart.padded.append(kChunk - 1, ' ');
    for (size_t o = 0; o < outputs; ++o) {
      at = Put(at, inputPart);
      at = Put(at, outputParts[o]);
      const double value = values[o][i];
      if (FitsValueRoom(value, measure)) {
        at = PutValue(at, value, measure);
      } else {  // seldom: room for it is made when it comes
        const std::string digits = WholeDigits(value);
        const auto used = static_cast<size_t>(at - rows.data());
        rows.resize(rows.size() + digits.size());
        at = std::copy(digits.begin(), digits.end(), rows.data() + used);
      }
      *at++ = '\r';
      *at++ = '\n';
    }
  }
  rows.resize(static_cast<size_t>(at - rows.data()));
}

namespace {

// The profile's rows: per input, group, point and output.
void AppendProfileRows(std::string& rows, const MeasuredNetwork& network) {
  const ProfileValues& profile = *network.profile;
  const std::string file = CsvField(network.file);
  const auto outputs = static_cast<size_t>(network.outputs);
  std::vector<std::string> outputParts;
  for (int o = 1; o <= network.outputs; ++o) outputParts.push_back(std::to_string(o) + "," + CsvField(OutputLabel(network, o)) + ",");
  for (size_t i = 0; i < profile.x.size(); ++i) {
    const std::string inputPart = file + "," + std::to_string(i + 1) + "," +
                                  (network.inputNames.empty() ? std::string() : CsvField(network.inputNames[i])) + ",";
    for (size_t g = 0; g < profile.groups.size(); ++g) {
      const std::string groupPart = inputPart + ShortestDecimal(profile.groups[g]) + ",";
      for (size_t k = 0; k < profile.points; ++k) {
        const std::string pointPart = groupPart + ShortestDecimal(profile.x[i][k]) + ",";
        for (size_t o = 0; o < outputs; ++o) {
          rows += pointPart;
          rows += outputParts[o];
          rows += ShortestDecimal(profile.Value(i, g, o, outputs, k));
          rows += "\r\n";
        }
      }
    }
  }
}

bool ProfileAlone(const Options& options) {
  const std::vector<Measure> measures = NamedMeasures(options);
  return measures.size() == 1 && measures.front() == Measure::Profile;
}

}  // namespace

std::string CsvHeaderFor(const Options& options) {
  if (ProfileAlone(options)) return "file,input,name,group,x,output,outputName,value\r\n";
  return (NamedMeasures(options).size() > 1 ? "measure," : "") + CsvHeader();
}

void AppendCsvTable(std::string& rows, const MeasuredNetwork& network, const Options& options) {
  if (ProfileAlone(options)) {
    if (network.profile) AppendProfileRows(rows, network);
    return;
  }
  const std::vector<Measure> measures = NamedMeasures(options);
  for (const Measure measure : measures) {
    AppendCsvRows(rows, network, measure, measures.size() > 1 ? MeasureName(measure) : std::string());
  }
}

}  // namespace rlx::native_outputs
