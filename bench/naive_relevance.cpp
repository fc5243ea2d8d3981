// The yardstick for one file as a whole process: the plainest C++ program that reads a weight
// file (sizes from the "weights" line, 7-character columns) and writes the relevance as CSV.
// It checks nothing and knows no names; rlx does both and runs on an emulated PC.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  std::string line;
  int inputs = 0, hidden = 0, outputs = 0;
  while (std::getline(in, line)) {
    if (line.rfind("weights ", 0) == 0) {
      std::istringstream fields(line);
      std::string word, label, layers;
      fields >> word >> label >> layers >> inputs >> hidden >> outputs;
      break;
    }
  }
  auto column = [](const std::string& text, int k) {
    const size_t start = static_cast<size_t>(7 * (k - 1));
    return start < text.size() ? std::strtod(text.substr(start, 7).c_str(), nullptr) : 0.0;
  };
  std::vector<std::vector<double>> ih(static_cast<size_t>(hidden)), ho(static_cast<size_t>(outputs));
  for (int h = 0; h < hidden && std::getline(in, line); ++h) {
    for (int i = 1; i <= inputs; ++i) ih[static_cast<size_t>(h)].push_back(column(line, i));
  }
  std::getline(in, line);
  for (int o = 0; o < outputs && std::getline(in, line); ++o) {
    for (int h = 1; h <= hidden; ++h) ho[static_cast<size_t>(o)].push_back(column(line, h));
  }
  std::printf("file,input,name,output,outputName,value\r\n");
  for (int i = 0; i < inputs; ++i) {
    for (int o = 0; o < outputs; ++o) {
      double sum = 0;
      for (int h = 0; h < hidden; ++h) sum += std::fabs(ih[static_cast<size_t>(h)][static_cast<size_t>(i)]) * std::fabs(ho[static_cast<size_t>(o)][static_cast<size_t>(h)]);
      std::printf("%s,%d,,%d,OUT#%d,%.0f\r\n", argv[1], i + 1, o + 1, o + 1, std::floor(sum));
    }
  }
  return 0;
}
