// The yardstick for the native path: the plainest C++ program that reads a weight file of any
// depth (the sizes from the "weights" line, each block's numbers read in turn) and writes the
// relevance, the product of the absolute weight matrices in double, as CSV. It checks nothing
// and knows no names.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct Layer {
  size_t rows = 0, columns = 0;
  std::vector<double> values;  // values[row * columns + column]
};

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  std::string line;
  std::vector<size_t> sizes;
  while (std::getline(in, line)) {
    if (line.rfind("weights", 0) == 0) {
      std::istringstream fields(line);
      std::string word, label;
      size_t layers = 0;
      fields >> word >> label >> layers;
      sizes.resize(layers);
      for (size_t& size : sizes) fields >> size;
      break;
    }
  }
  std::vector<Layer> layers;
  for (size_t k = 0; k + 1 < sizes.size(); ++k) {
    if (k > 0) std::getline(in, line);
    Layer& layer = layers.emplace_back(Layer{sizes[k + 1], sizes[k], {}});
    layer.values.reserve(layer.rows * layer.columns);
    for (size_t row = 0; row < layer.rows && std::getline(in, line); ++row) {
      const char* at = line.c_str();
      for (size_t column = 0; column < layer.columns; ++column) {
        char* end = nullptr;
        layer.values.push_back(std::fabs(std::strtod(at, &end)));
        at = end;
      }
    }
  }
  // From the output side: product = |last| x |before| x ...
  Layer product = layers.back();
  for (size_t k = layers.size() - 1; k-- > 0;) {
    const Layer& w = layers[k];
    Layer next{product.rows, w.columns, std::vector<double>(product.rows * w.columns, 0.0)};
    for (size_t o = 0; o < product.rows; ++o) {
      for (size_t m = 0; m < w.rows; ++m) {
        const double left = product.values[o * product.columns + m];
        for (size_t j = 0; j < w.columns; ++j) next.values[o * w.columns + j] += left * w.values[m * w.columns + j];
      }
    }
    product = std::move(next);
  }
  std::printf("file,input,name,output,outputName,value\r\n");
  for (size_t i = 0; i < product.columns; ++i) {
    for (size_t o = 0; o < product.rows; ++o) {
      std::printf("%s,%zu,,%zu,OUT#%zu,%.0f\r\n", argv[1], i + 1, o + 1, o + 1,
                  std::floor(product.values[o * product.columns + i]));
    }
  }
  return 0;
}
