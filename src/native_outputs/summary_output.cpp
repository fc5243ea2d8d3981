#include "native_outputs/number_text.h"
#include "native_outputs/summary_outputs.h"
#include "native_outputs/text_fields.h"
#include "native/utf8.h"

namespace rlx::native_outputs {
namespace {

native::TrainingLabels LabelsOf(const MeasuredNetwork& network) {
  native::TrainingLabels labels{network.file, static_cast<size_t>(network.inputs),
                                 static_cast<size_t>(network.outputs), {}, {}};
  for (const std::string& name : network.inputNames) labels.inputNames.push_back(name);
  for (const std::string& name : network.outputNames) labels.outputNames.push_back(name);
  return labels;
}

MeasuredNetwork LabelsOnly(const MeasuredNetwork& network) {
  MeasuredNetwork labels;
  labels.file = network.file;
  labels.baseName = network.baseName;
  labels.inputs = network.inputs;
  labels.hidden = network.hidden;
  labels.outputs = network.outputs;
  labels.inputNames = network.inputNames;
  labels.outputNames = network.outputNames;
  return labels;
}

std::string Number(double value) { return ShortestDecimal(value); }
std::string Number(const native::Figure& figure) { return figure ? ShortestDecimal(*figure) : std::string(); }
std::string JsonNumber(const native::Figure& figure) { return figure ? ShortestDecimal(*figure) : "null"; }

std::string JsonFigures(const std::vector<native::Figure>& figures, size_t perRow) {
  std::string out = "[";
  for (size_t k = 0; k < figures.size(); ++k) {
    if (perRow > 0 && k % perRow == 0) out += k > 0 ? "],[" : "[";
    else if (k > 0) out += ",";
    out += JsonNumber(figures[k]);
  }
  if (perRow > 0 && !figures.empty()) out += "]";
  return out + "]";
}

std::string JsonTable(const native::TrainingSummary& s, const native::MeasureTable& table) {
  return JsonFigures(std::vector<native::Figure>(table.values.begin(), table.values.end()), s.inputs);
}

std::string JsonTexts(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (size_t k = 0; k < texts.size(); ++k) out += (k > 0 ? "," : "") + JsonString(texts[k]);
  return out + "]";
}

std::vector<std::string> AllNames(const std::vector<std::string>& names, int count) {
  std::vector<std::string> shown(static_cast<size_t>(count));
  for (size_t k = 0; k < names.size() && k < shown.size(); ++k) shown[k] = names[k];
  return shown;
}

}  // namespace

std::string SummaryDisagreement(const std::vector<MeasuredNetwork>& networks) {
  std::vector<native::TrainingLabels> labels;
  for (const MeasuredNetwork& network : networks) labels.push_back(LabelsOf(network));
  return native::FirstDisagreement(labels);
}

SummaryReport SummaryOfNetworks(const std::vector<MeasuredNetwork>& networks, std::string measure,
                                const std::vector<native::MeasureTable>& values) {
  SummaryReport report;
  report.measure = std::move(measure);
  for (const MeasuredNetwork& network : networks) {
    report.files.push_back(network.file);
    const bool named = !network.inputNames.empty() || !network.outputNames.empty();
    if (report.files.size() == 1 || (named && report.labels.inputNames.empty() && report.labels.outputNames.empty())) {
      report.labels = LabelsOnly(network);
    }
  }
  report.statistics = native::SummaryOf(values);
  return report;
}

std::string SummaryCsv(const SummaryReport& report) {
  const native::TrainingSummary& s = report.statistics;
  const MeasuredNetwork& labels = report.labels;
  std::string csv = "measure,input,name,output,outputName,networks,mean,sd,min,max,meanRank,kendallW\r\n";
  const std::string networks = std::to_string(s.networks);
  for (size_t o = 0; o < s.outputs; ++o) {
    const std::string output = std::to_string(o + 1) + "," + CsvField(OutputLabel(labels, static_cast<int>(o + 1)));
    const std::string concordance = Number(s.concordance[o]);
    for (size_t i = 0; i < s.inputs; ++i) {
      const std::string name = i < labels.inputNames.size() ? CsvField(labels.inputNames[i]) : "";
      csv += report.measure + "," + std::to_string(i + 1) + "," + name + "," + output + "," + networks + "," +
             Number(s.mean(o, i)) + "," + Number(s.StandardDeviation(o, i)) + "," + Number(s.minimum(o, i)) + "," +
             Number(s.maximum(o, i)) + "," + Number(s.meanRank(o, i)) + "," + concordance + "\r\n";
    }
  }
  return csv;
}

std::string SummaryJson(const SummaryReport& report) {
  const native::TrainingSummary& s = report.statistics;
  std::vector<std::string> files;
  for (const std::string& file : report.files) files.push_back(native::ValidUtf8(file));
  return "{\"measure\":" + JsonString(report.measure) + ",\"networks\":" + std::to_string(s.networks) +
         ",\"files\":" + JsonTexts(files) + ",\"inputs\":" + std::to_string(s.inputs) +
         ",\"outputs\":" + std::to_string(s.outputs) +
         ",\"inputNames\":" + JsonTexts(AllNames(report.labels.inputNames, static_cast<int>(s.inputs))) +
         ",\"outputNames\":" + JsonTexts(AllNames(report.labels.outputNames, static_cast<int>(s.outputs))) +
         ",\"mean\":" + JsonTable(s, s.mean) + ",\"sd\":" + JsonFigures(s.standardDeviation, s.inputs) +
         ",\"min\":" + JsonTable(s, s.minimum) + ",\"max\":" + JsonTable(s, s.maximum) +
         ",\"meanRank\":" + JsonTable(s, s.meanRank) + ",\"kendallW\":" + JsonFigures(s.concordance, 0) + "}\n";
}

}  // namespace rlx::native_outputs
