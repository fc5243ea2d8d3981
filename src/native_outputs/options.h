#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rlx::native_outputs {

// Rlx runs the program on the emulated PC, with its limits; the others are computed natively.
// Each has its row in the table of formats (format_table.h).
enum class Format { Rlx, Csv, Json, Svg, Mtx };
// The first five are read off the weights, the others from data. Each has its row in the table
// of measures (measure_table.h).
enum class Measure { Relevance, Unrounded, Signed, Share, Garson,
                     Gradient, Sensitivity, IntegratedGradients, Profile, Permutation };
// How permutation scores the network's predictions.
enum class Score { Accuracy, R2 };
// Where integrated gradients start.
enum class Baseline { Zeros, Mean };

// What the measures from data are given.
struct DataOptions {
  std::string file;                   // --data: CSV or .npz, "-" for standard input; empty: none
  std::vector<std::string> targets;   // --target=COLUMN[,COLUMN...]
  std::optional<Score> score;         // --score; unset: by the last activation
  unsigned repeats = 5;               // --repeats
  uint64_t seed = 0;                  // --seed
  Baseline baseline = Baseline::Zeros;  // --baseline
  unsigned igSteps = 50;              // --ig-steps
  unsigned profilePoints = 100;       // --profile-points
  std::vector<std::string> activations;  // --activations, as given (identity, logistic|sigmoid, tanh, relu, softmax)
};

// What a batch run was asked for on the command line.
struct Options {
  Format format = Format::Rlx;
  Measure measure = Measure::Relevance;  // the first measure named, or the one the files choose
  bool measureGiven = false;        // --measure named: otherwise the files decide (batch::ChooseMeasure)
  bool summary = false;             // one summary over all the files, as trainings of one network
  bool scale = false;               // --format=mtx: each layer scaled to the columns
  bool write = false;               // into files beside the weight files instead of standard output
  std::vector<std::string> files;   // as given, in order
  std::vector<Measure> measures;    // every measure named by --measure=A,B,..., in order; empty when none named
  DataOptions data;
};

}  // namespace rlx::native_outputs
