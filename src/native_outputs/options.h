#pragma once
#include <string>
#include <vector>

namespace rlx::native_outputs {

// Rlx runs the program on the emulated PC, with its limits; the others are computed natively.
enum class Format { Rlx, Csv, Json, Svg, Mtx };
enum class Measure { Relevance, Signed, Share, Garson, Unrounded };

// What a batch run was asked for on the command line.
struct Options {
  Format format = Format::Rlx;
  Measure measure = Measure::Relevance;
  bool measureGiven = false;        // --measure named: otherwise the files decide (see ChosenMeasure)
  bool summary = false;             // one summary over all the files, as trainings of one network
  bool scale = false;               // --format=mtx: each layer scaled to the columns
  bool write = false;               // into files beside the weight files instead of standard output
  std::vector<std::string> files;   // as given, in order
};

// The name --measure gives the measure.
const char* MeasureName(Measure measure);

}  // namespace rlx::native_outputs
