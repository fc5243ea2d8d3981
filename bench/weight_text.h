#pragma once
// Weight files of any shape for the benchmarks, as a trainer writes them: a preamble line, the
// weights line with the layer count and every layer's size, then one block per layer after the
// first (one line per unit of the next layer, the weights from every unit of the layer before),
// blocks parted by an empty line; seven-character columns ("%7.3f"), CR LF line ends.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Weights from -9.999 to 9.999 in thousandths, the same for the same seed.
class WeightDraws {
 public:
  explicit WeightDraws(uint64_t seed) : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  double Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(static_cast<int>((state_ >> 33) % 19999) - 9999) / 1000.0;
  }

 private:
  uint64_t state_;
};

// Writes the file line by line, so that a file of hundreds of megabytes needs no more memory
// than its longest line. False when it cannot be written.
inline bool WriteWeightText(const std::string& path, const std::vector<size_t>& sizes, uint64_t seed) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::string line = "NETHERLOOM network written for the benchmarks, seed " + std::to_string(seed) + "\r\n";
  line += "weights matrix " + std::to_string(sizes.size());
  for (size_t size : sizes) line += " " + std::to_string(size);
  line += " \r\n";
  std::fputs(line.c_str(), file);
  WeightDraws draws(seed);
  char column[16];
  for (size_t k = 0; k + 1 < sizes.size(); ++k) {
    if (k > 0) std::fputs("\r\n", file);
    for (size_t row = 0; row < sizes[k + 1]; ++row) {
      line.clear();
      for (size_t from = 0; from < sizes[k]; ++from) {
        std::snprintf(column, sizeof column, "%7.3f", draws.Next());
        line += column;
      }
      line += "\r\n";
      std::fwrite(line.data(), 1, line.size(), file);
    }
  }
  return std::fclose(file) == 0;
}
