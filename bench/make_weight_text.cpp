// Writes a benchmark network as weight text: make_weight_text FILE SEED SIZE SIZE SIZE...
// (the inputs first, the outputs last), e.g. make_weight_text DIGITS.mtx 1 784 256 128 10.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "weight_text.h"

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: make_weight_text FILE SEED INPUTS HIDDEN... OUTPUTS\n");
    return 2;
  }
  std::vector<size_t> sizes;
  for (int k = 3; k < argc; ++k) sizes.push_back(std::strtoull(argv[k], nullptr, 10));
  if (!WriteWeightText(argv[1], sizes, std::strtoull(argv[2], nullptr, 10))) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
