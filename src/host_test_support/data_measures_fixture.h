#pragma once
// The arrays of tests/fixtures/data_measures/measures.txt, written by
// tools/make_data_measures_fixtures.py (PyTorch's autograd, numpy and scikit-learn): each line an
// array's name, its length and its values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace rlx::fakes {

using DataMeasuresArrays = std::map<std::string, std::vector<double>>;

inline const DataMeasuresArrays& DataMeasuresFixture() {
  static const DataMeasuresArrays arrays = [] {
    DataMeasuresArrays loaded;
    std::ifstream in(std::string(RLX_SOURCE_DIR) + "/tests/fixtures/data_measures/measures.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string name, value;
      size_t count = 0;
      fields >> name >> count;
      std::vector<double>& values = loaded[name];
      while (fields >> value) values.push_back(std::strtod(value.c_str(), nullptr));
      EXPECT_EQ(values.size(), count) << name;
    }
    return loaded;
  }();
  return arrays;
}

inline const std::vector<double>& DataMeasuresArray(const std::string& name) {
  const auto found = DataMeasuresFixture().find(name);
  if (found == DataMeasuresFixture().end()) throw std::runtime_error("no array " + name + " in the fixture");
  return found->second;
}

}  // namespace rlx::fakes
