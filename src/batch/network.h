#pragma once
#include <string>
#include <vector>

namespace rlx::batch {

// One evaluated network, as the machine-readable outputs need it. Indices count from 0 here:
// relevance[o][i] is output o + 1 and input i + 1.
struct Network {
  std::string file;        // as given on the command line
  std::string baseName;    // the DOS base name, as the stamp line shows it
  std::string stampLine;   // the report's stamp line
  int inputs = 0, hidden = 0, outputs = 0;
  std::vector<std::string> inputNames, outputNames;  // as read, blanks kept; empty without a definition file
  std::vector<std::vector<double>> relevance, signedSum, share;  // signedSum, share: when the output shows them
};

// share[o][i] = 100 x relevance[o][i] / total, the total being output o's relevance summed over
// the inputs in input order, in double; 0 when the total is 0.
std::vector<std::vector<double>> SharesOf(const std::vector<std::vector<double>>& relevance);

// The name as shown: trailing blanks trimmed, every byte as the screen's glyph in UTF-8.
std::string ShownName(const std::string& name);
// An output's label: its shown name, or OUT#k when that is empty.
std::string OutputLabel(const Network& network, int output);
// An input's label: its shown name, or "Input: i" when that is empty.
std::string InputLabel(const Network& network, int input);

}  // namespace rlx::batch
