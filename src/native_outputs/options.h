#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rlx::native_outputs {

// Rlx runs the program on the emulated PC, with its limits; the others are computed natively.
enum class Format { Rlx, Csv, Json, Svg, Mtx };
enum class Measure { Relevance, Unrounded, Signed, Share, Garson,
                     Gradient, Sensitivity, IntegratedGradients, Profile, Permutation };
enum class Score { Accuracy, R2 };
enum class Baseline { Zeros, Mean };

// What the measures from data run over, and how.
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
  Measure measure = Measure::Relevance;
  bool measureGiven = false;        // --measure named: otherwise the files decide (see ChosenMeasure)
  bool summary = false;             // one summary over all the files, as trainings of one network
  bool scale = false;               // --format=mtx: each layer scaled to the columns
  bool write = false;               // into files beside the weight files instead of standard output
  std::vector<std::string> files;   // as given, in order
  std::vector<Measure> measures;    // every measure named by --measure=A,B,..., in order; empty when none named
  DataOptions data;
};

// The name --measure gives the measure.
const char* MeasureName(Measure measure);

}  // namespace rlx::native_outputs
