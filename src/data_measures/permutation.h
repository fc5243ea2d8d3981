#pragma once
// The scores of a prediction and the permutation importance of the inputs. Each takes the model,
// the data's used columns (rows × the model's inputs), the targets and a RunPieces that shares
// the blocks of rows out; none depends on the number of threads. std::invalid_argument for data
// or targets of another shape or a model that does not chain; std::bad_alloc when memory runs
// out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data_measures/dense_model.h"

namespace rlx::data_measures {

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
// weights are all 0. sd in the population form. Holds up to 12 MiB of permutations of the rows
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

}  // namespace rlx::data_measures
