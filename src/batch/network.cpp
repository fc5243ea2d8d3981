#include "batch/network.h"

#include "host/cp437.h"

namespace rlx::batch {

std::vector<std::vector<double>> SharesOf(const std::vector<std::vector<double>>& relevance) {
  std::vector<std::vector<double>> shares;
  for (const std::vector<double>& row : relevance) {
    double total = 0.0;
    for (double value : row) total += value;
    std::vector<double>& out = shares.emplace_back();
    for (double value : row) out.push_back(total == 0.0 ? 0.0 : 100.0 * value / total);
  }
  return shares;
}

std::string ShownName(const std::string& name) {
  size_t end = name.find_last_not_of(' ');
  std::string shown;
  if (end == std::string::npos) return shown;
  for (size_t i = 0; i <= end; ++i) shown += host::Cp437GlyphUtf8(static_cast<uint8_t>(name[i]));
  return shown;
}

std::string OutputLabel(const Network& network, int output) {
  std::string name = output <= static_cast<int>(network.outputNames.size())
                         ? ShownName(network.outputNames[static_cast<size_t>(output - 1)])
                         : std::string();
  return name.empty() ? "OUT#" + std::to_string(output) : name;
}

std::string InputLabel(const Network& network, int input) {
  std::string name = input <= static_cast<int>(network.inputNames.size())
                         ? ShownName(network.inputNames[static_cast<size_t>(input - 1)])
                         : std::string();
  return name.empty() ? "Input: " + std::to_string(input) : name;
}

}  // namespace rlx::batch
