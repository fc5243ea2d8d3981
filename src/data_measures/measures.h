#pragma once
// The measures of what a network does on data. Each takes the model, the data's used columns
// (rows × the model's inputs) and a RunPieces that shares the blocks of rows out; none depends on
// the number of threads. std::invalid_argument for data of another width or a model that does
// not chain; std::bad_alloc when memory runs out. Tables are (output, input).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data_measures/dense_model.h"
#include "native/measures.h"

namespace rlx::data_measures {

using native::MeasureTable;

// gradient: the mean over the rows of dy_o/dx_i. sensitivity: per output, in percent,
// 100 × mean (dy_o/dx_i)² / Σ_i' mean (dy_o/dx_i')², 0 where the denominator is 0.
struct DerivativeMeasures {
  MeasureTable gradient, sensitivity;
};
DerivativeMeasures Derivatives(const DenseModel& model, DataView data, const RunPieces& run = RunInTurn);

// The column means of the data, in block order (a baseline for integrated gradients).
std::vector<double> ColumnMeans(DataView data, const RunPieces& run = RunInTurn);

// Integrated gradients by the trapezoid rule with `steps` intervals from `baseline` (one value
// per input) to each row: meanAbs and mean over the rows of IG_o,i, and per output the largest
// over the rows of |Σ_i IG_o,i − (y_o(x) − y_o(baseline))|.
struct IntegratedGradients {
  MeasureTable meanAbs, mean;
  std::vector<double> completenessGap;
};
IntegratedGradients IntegratedGradientsOf(const DenseModel& model, DataView data, const std::vector<double>& baseline,
                                          size_t steps, const RunPieces& run = RunInTurn);

// Lek's profile: each input swept over `points` values from its minimum to its maximum, the
// others held at one of their quantiles, for each quantile in kProfileQuantiles.
inline constexpr std::array<double, 6> kProfileQuantiles = {0.0, 0.2, 0.4, 0.6, 0.8, 1.0};
struct Profile {
  size_t inputs = 0, outputs = 0, points = 0;
  std::vector<double> quantiles;  // [input][group]: the held values
  std::vector<double> x;          // [input][point]
  std::vector<double> value;      // [input][group][output][point]

  double Value(size_t input, size_t group, size_t output, size_t point) const {
    return value[((input * kProfileQuantiles.size() + group) * outputs + output) * points + point];
  }
};
Profile ProfileOf(const DenseModel& model, DataView data, size_t points, const RunPieces& run = RunInTurn);

// `points` values from low to high, the last high exactly: k × step + low, step = (high − low) /
// (points − 1), or (k / (points − 1)) × (high − low) + low where step is 0.
std::vector<double> Linspace(double low, double high, size_t points);
// The q quantile of the sorted values by linear interpolation between the order statistics
// around (n − 1) q.
double Quantile(const std::vector<double>& sorted, double q);

// How the permutation scores a prediction.
enum class Score { kAccuracy, kR2 };
// Accuracy when the last layer is softmax, or logistic with one output; R² otherwise.
Score DefaultScore(const DenseModel& model);

// The targets a score needs: with accuracy and a logistic last layer, one 0/1 column per output
// (all must match: subset accuracy); with accuracy otherwise, one column of class indices (the
// prediction is the first largest output); with R², one column per output.
size_t TargetColumns(const DenseModel& model, Score score);
double ScoreOf(const DenseModel& model, Score score, DataView data, DataView targets, const RunPieces& run = RunInTurn);

// Permutation importance: for each repeat and input, the column permuted by PermutationOf and
// the score taken again; importance = baseline − permuted, exactly 0 for an input whose outgoing
// weights are all 0. sd in the population form. Holds up to 16 MiB of permutations of the rows
// at a time (one at least, rows × 8 bytes), and per block of rows its first layer's sums.
struct PermutationImportance {
  Score score = Score::kAccuracy;
  double baseline = 0.0;
  size_t repeats = 0;
  std::vector<double> importances;  // [repeat][input]
  std::vector<double> mean, sd;     // [input]
};
PermutationImportance PermutationImportanceOf(const DenseModel& model, DataView data, DataView targets, Score score,
                                              size_t repeats, uint64_t seed, const RunPieces& run = RunInTurn);

// The permutation of rows for (seed, repeat, input): row r of the permuted column takes the
// value of row order[r]. See permutation_stream.h for the generator.
std::vector<size_t> PermutationOf(uint64_t seed, uint64_t repeat, uint64_t input, size_t rows);

// How far measures agree on the order of the inputs, output by output.
struct RankedMeasure {
  std::string name;
  MeasureTable values;        // (output, input); one row joins every output
  bool byMagnitude = false;   // a signed measure, ranked by its absolute values
};
struct Agreement {
  std::vector<std::string> measures;
  MeasureTable meanRank;  // rank 1 the largest; ties share their average rank
  std::vector<std::optional<double>> kendallW;  // with the ties' correction; none under two measures or inputs
};
Agreement AgreementOf(const std::vector<RankedMeasure>& measures, size_t outputs);

}  // namespace rlx::data_measures
