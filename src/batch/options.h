#pragma once
#include <string>
#include <vector>

namespace rlx::batch {

enum class Format { Rlx, Csv, Json, Svg };
enum class Measure { Relevance, Signed, Share };

// What a batch run was asked for on the command line.
struct Options {
  Format format = Format::Rlx;
  Measure measure = Measure::Relevance;
  bool write = false;               // into files beside the weight files instead of standard output
  std::vector<std::string> files;   // as given, in order
};

}  // namespace rlx::batch
