#pragma once
#include <string>
#include <vector>

#include "native_outputs/measured_network.h"
#include "native/measures.h"
#include "native/training_summary.h"

namespace rlx::native_outputs {

// One measure over repeated trainings of one network, as the summary's outputs need it.
struct SummaryReport {
  std::string measure;             // "relevance", "signed", "share" or "garson", as --measure names it
  std::vector<std::string> files;  // the networks it holds, as given on the command line
  MeasuredNetwork labels;                  // inputs, outputs and names: of the first network with names
  native::TrainingSummary statistics;
};

// The first way in which the networks are not trainings of one network (another number of
// inputs or outputs, another name where both have names), as a message naming both files;
// empty when they agree.
std::string SummaryDisagreement(const std::vector<MeasuredNetwork>& networks);

// The report over agreeing networks; values[k] is the chosen measure of networks[k], unrounded.
SummaryReport SummaryOfNetworks(const std::vector<MeasuredNetwork>& networks, std::string measure,
                                const std::vector<native::MeasureTable>& values);

// One row per output and input, grouped by output: the figures of an input within that output,
// with the output's Kendall's W on each of its rows. A figure without a value is left empty.
// CR LF line ends, the header first.
std::string SummaryCsv(const SummaryReport& report);

// One JSON object on one line: tables as [output][input], null for a figure without a value.
std::string SummaryJson(const SummaryReport& report);

// One panel per output: its inputs by mean, largest first, each with a bar to its mean and a line
// from its minimum to its maximum, on one axis for all panels.
std::string SummarySvg(const SummaryReport& report);

}  // namespace rlx::native_outputs
