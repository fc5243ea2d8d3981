// The yardstick for one file as a whole process: the plainest C++ program that reads a weight
// file (sizes from the "weights" line, 7-character columns) and writes the relevance as CSV.
// It checks nothing and knows no names; rlx does both and runs on an emulated PC.
#include <cmath>
#include <cstdio>

#include "naive_weights.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const NaiveWeights w = ReadNaiveWeights(argv[1]);
  std::printf("file,input,name,output,outputName,value\r\n");
  for (int i = 0; i < w.inputs; ++i) {
    for (int o = 0; o < w.outputs; ++o) {
      std::printf("%s,%d,,%d,OUT#%d,%.0f\r\n", argv[1], i + 1, o + 1, o + 1, std::floor(w.Relevance(i, o)));
    }
  }
  return 0;
}
