#pragma once
// The plainest reading of a weight file, shared by the naive yardstick programs: sizes from the
// "weights" line, then the two blocks in 7-character columns. It checks nothing.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct NaiveWeights {
  int inputs = 0, hidden = 0, outputs = 0;
  std::vector<std::vector<double>> ih, ho;  // ih[h][i], ho[o][h]

  double Relevance(int i, int o) const {  // both from 0
    double sum = 0;
    for (int h = 0; h < hidden; ++h) {
      sum += std::fabs(ih[static_cast<size_t>(h)][static_cast<size_t>(i)]) *
             std::fabs(ho[static_cast<size_t>(o)][static_cast<size_t>(h)]);
    }
    return sum;
  }
};

inline NaiveWeights ReadNaiveWeights(const std::string& path) {
  NaiveWeights w;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("weights ", 0) == 0) {
      std::istringstream fields(line);
      std::string word, label, layers;
      fields >> word >> label >> layers >> w.inputs >> w.hidden >> w.outputs;
      break;
    }
  }
  auto column = [](const std::string& text, int k) {
    const size_t start = static_cast<size_t>(7 * (k - 1));
    return start < text.size() ? std::strtod(text.substr(start, 7).c_str(), nullptr) : 0.0;
  };
  w.ih.resize(static_cast<size_t>(w.hidden));
  w.ho.resize(static_cast<size_t>(w.outputs));
  for (int h = 0; h < w.hidden && std::getline(in, line); ++h) {
    for (int i = 1; i <= w.inputs; ++i) w.ih[static_cast<size_t>(h)].push_back(column(line, i));
  }
  std::getline(in, line);
  for (int o = 0; o < w.outputs && std::getline(in, line); ++o) {
    for (int h = 1; h <= w.hidden; ++h) w.ho[static_cast<size_t>(o)].push_back(column(line, h));
  }
  return w;
}
