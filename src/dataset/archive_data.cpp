// An .npz archive's arrays, as the models' module hands them over, checked and matched to the
// network: X has no names, so its first columns are the inputs.
#include <cmath>
#include <string>

#include "dataset/data_reader.h"
#include "native/message_text.h"

namespace rlx::dataset {
namespace {

std::string Plural(size_t count, const std::string& what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

std::string NotFinite(double value) { return std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf"; }

}  // namespace

Data DataFromArrays(native::DataArrays arrays, const Wanted& wanted) {
  if (arrays.rows == 0) throw DataFailure("array X has no rows");
  if (arrays.columns < wanted.inputs) {
    throw DataFailure("array X has " + Plural(arrays.columns, "column") + ", the network " +
                      Plural(wanted.inputs, "input"));
  }
  for (const std::string& target : wanted.targets) {
    if (!arrays.hasY) throw DataFailure("the archive holds no array y for the target");
    if (target != "y") throw DataFailure("the target of an archive is its array y, not " + native::MessageQuote(target));
  }
  Data data;
  data.rows = arrays.rows;
  data.inputs = wanted.inputs;
  for (size_t i = 0; i < wanted.inputs; ++i) data.inputColumns.push_back(i);
  if (arrays.columns > wanted.inputs) {
    data.warnings.push_back("array X has " + Plural(arrays.columns, "column") + ", the network " +
                            Plural(wanted.inputs, "input") + ": the last " +
                            std::to_string(arrays.columns - wanted.inputs) + " are not used");
  }
  for (size_t r = 0; r < arrays.rows; ++r) {
    for (size_t i = 0; i < wanted.inputs; ++i) {
      const double value = arrays.x[r * arrays.columns + i];
      if (!std::isfinite(value)) {
        throw DataFailure("array X holds " + NotFinite(value) + " at [" + std::to_string(r) + ", " + std::to_string(i) +
                          "]");
      }
    }
  }
  if (arrays.columns == wanted.inputs) {
    data.values = std::move(arrays.x);
  } else {
    // In place: each row moves to the left of where it stood.
    for (size_t r = 0; r < arrays.rows; ++r) {
      for (size_t i = 0; i < wanted.inputs; ++i) arrays.x[r * wanted.inputs + i] = arrays.x[r * arrays.columns + i];
    }
    arrays.x.resize(arrays.rows * wanted.inputs);
    data.values = std::move(arrays.x);
  }
  if (arrays.hasY) {
    for (size_t k = 0; k < arrays.y.size(); ++k) {
      if (!std::isfinite(arrays.y[k])) {
        throw DataFailure("array y holds " + NotFinite(arrays.y[k]) + " at [" + std::to_string(k / arrays.yColumns) +
                          (arrays.yColumns > 1 ? ", " + std::to_string(k % arrays.yColumns) : "") + "]");
      }
    }
    Target target;
    target.column = "y";
    target.numbers = std::move(arrays.y);
    data.targets.push_back(std::move(target));
    data.targetColumns = arrays.yColumns;
  }
  return data;
}

}  // namespace rlx::dataset
