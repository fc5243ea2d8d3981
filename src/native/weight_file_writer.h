#pragma once
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "native/full_screen_limits.h"
#include "native/network.h"

namespace rlx::native {

// A network that cannot be written as a weight file: a weight that is not a finite number, or
// weights that do not match the layer sizes. (Beyond the full-screen program's limits:
// BeyondLimits.)
class WeightFileRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The relevance of a network, (output, input): what the rounding to the columns is judged by.
using RelevanceFunction = std::function<WeightMatrix(const Network&)>;

struct WeightFileOptions {
  // Multiplies each layer so that its largest weight magnitude is 9.999, where the columns keep
  // four decimals, so that a network of small weights is not all zeros in the full-screen report.
  bool scale = false;
  // Where the network came from, shown in the preamble (blanks and printable ASCII; any other
  // byte is shown as "?").
  std::string source;
};

// The files the full-screen program opens for a network.
struct WeightFile {
  std::string weights;                    // the weight-matrix file (.mtx)
  std::optional<std::string> definition;  // the definition file (.DEF), for a network with names
  // What each layer was multiplied by (1 without scaling), and their product: the factor of the
  // relevance and the signed measure of the written file (shares and Garson's index keep theirs).
  std::vector<double> scaleFactors;
  double relevanceFactor = 1.0;
  // The largest change the rounding to the columns makes to a relevance, as a fraction of the
  // largest relevance of its output (0 when no relevance function is given).
  double largestRelevanceChange = 0.0;
  std::vector<std::string> warnings;  // altered names; a relevance changed by more than 10^-3
};

// Writes the network as the weight-matrix file and definition file of the full-screen program.
//
// The weight file: CR LF line ends; a preamble whose lines hold at least six blanks each (the
// source, and with scaling the factors); the weights line "weights matrix 3 I H O " (each field
// followed by one blank); one line per hidden unit of the weights from every input, an empty
// separator line, one line per output of the weights from every hidden unit; each weight a
// column of WeightColumnText.
//
// The definition file: a title line, the layer line, the input names line and the output names
// line (eight characters a name, as NamesForDefinitionFile makes them), and the "minimum" line
// the program's name reader stops at.
//
// relevanceOf, when given, is computed for the weights as the program reads them back, and
// compared with the relevance of the weights at the scale written and, when scaled, of the
// network as given (divided by the factor); where they differ by more than 10^-3 of an output's
// largest relevance, a warning says by how much. A std::runtime_error it throws for the network
// as given (a relevance beyond the range of a double) leaves the comparison at the written
// scale; anything else it throws goes to the caller.
//
// Throws BeyondLimits (RefuseBeyondFullScreenLimits) and WeightFileRefusal.
WeightFile WriteWeightFile(const Network& network, const WeightFileOptions& options,
                           const RelevanceFunction& relevanceOf);

}  // namespace rlx::native
