#include "data_measures/agreement.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "data_measures/blocks.h"
#include "native/training_summary.h"

namespace rlx::data_measures {


Agreement AgreementOf(const std::vector<RankedMeasure>& measures, size_t outputs) {
  Agreement agreement;
  std::vector<MeasureTable> tables;
  for (const RankedMeasure& measure : measures) {
    agreement.measures.push_back(measure.name);
    if (measure.values.rows != 1 && measure.values.rows != outputs) {
      throw std::invalid_argument(measure.name + " has another number of outputs");
    }
    MeasureTable table = blocks::Table(outputs, measure.values.columns);
    for (size_t o = 0; o < outputs; ++o) {
      const size_t from = measure.values.rows == 1 ? 0 : o;
      for (size_t i = 0; i < table.columns; ++i) {
        const double value = measure.values(from, i);
        table(o, i) = measure.byMagnitude ? std::abs(value) : value;
      }
    }
    tables.push_back(std::move(table));
  }
  if (measures.empty()) {
    agreement.kendallW.assign(outputs, std::nullopt);
    return agreement;
  }
  native::TrainingSummary summary = native::SummaryOf(tables);
  agreement.meanRank = std::move(summary.meanRank);
  agreement.kendallW = std::move(summary.concordance);
  return agreement;
}

}  // namespace rlx::data_measures
