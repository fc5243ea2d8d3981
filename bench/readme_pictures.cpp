// Draws the README's pictures through the routines rlx draws them with, from networks made up
// here that look like a digit classifier's (weights falling off from the middle of the image):
//   readme_pictures DIR   writes DIR/digits-784.svg (the share heat map of a 784-32-10 network)
//                         and DIR/digits-trainings.svg (the summary of 10 trainings of 64-32-10)
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "native_outputs/outputs.h"
#include "native_outputs/summary_outputs.h"
#include "native/measures.h"

namespace {

using namespace rlx;

std::vector<std::vector<double>> Rows(const native::MeasureTable& table) {
  std::vector<std::vector<double>> rows(table.rows);
  for (size_t o = 0; o < table.rows; ++o) {
    for (size_t i = 0; i < table.columns; ++i) rows[o].push_back(table(o, i));
  }
  return rows;
}

// A side x side image into `hidden` units and 10 digits. Each unit looks at a patch of the image
// around a centre of its own, and each digit leans on a few of the units; the centres are the same
// for every seed, the weights themselves are not.
native::Network DigitNetwork(size_t side, size_t hidden, unsigned seed, double spread) {
  std::mt19937 centreDraws(7), weightDraws(seed);
  std::normal_distribution<double> normal(0, 1);
  const double middle = (static_cast<double>(side) - 1) / 2;
  const size_t inputs = side * side;
  native::Network net;
  net.sizes = {inputs, hidden, 10};
  native::WeightMatrix toHidden{hidden, inputs, {}}, toOutputs{10, hidden, {}};
  for (size_t h = 0; h < hidden; ++h) {
    const double cr = middle + spread * 0.6 * normal(centreDraws), cc = middle + spread * 0.6 * normal(centreDraws);
    for (size_t i = 0; i < inputs; ++i) {
      const double r = static_cast<double>(i / side) - cr, c = static_cast<double>(i % side) - cc;
      const double scale = std::exp(-(r * r + c * c) / (2 * spread * spread));
      toHidden.values.push_back(std::round(scale * normal(weightDraws) * 1000) / 1000);
    }
  }
  for (size_t o = 0; o < 10; ++o) {
    for (size_t h = 0; h < hidden; ++h) {
      const double lean = h % 10 == o || (h * 7 + 3) % 10 == o ? 3.0 : 0.5;
      toOutputs.values.push_back(std::round(lean * normal(weightDraws) * 1000) / 1000);
    }
  }
  net.layers = {toHidden, toOutputs};
  return net;
}

native_outputs::MeasuredNetwork Evaluated(const native::Network& net, const std::string& file, size_t side) {
  native_outputs::MeasuredNetwork shown;
  shown.file = file;
  shown.baseName = "DIGITS";
  shown.stampLine = "DIGITS: 12-21-2026 @ 10:30:00";
  shown.inputs = static_cast<int>(net.sizes[0]);
  shown.hidden = static_cast<int>(net.sizes[1]);
  shown.outputs = 10;
  for (size_t i = 0; i < net.sizes[0]; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "px%02zu_%02zu", i / side, i % side);
    shown.inputNames.push_back(name);
  }
  for (int o = 0; o < 10; ++o) shown.outputNames.push_back("digit " + std::to_string(o));
  const native::MeasureTable relevance = native::UnroundedRelevance(net);
  shown.relevance = Rows(relevance);
  shown.signedSum = Rows(native::SignedMeasure(net));
  shown.share = Rows(native::Shares(relevance));
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: readme_pictures DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::ofstream(dir + "/digits-784.svg", std::ios::binary)
      << native_outputs::SvgPicture(Evaluated(DigitNetwork(28, 32, 1, 6.0), "DIGITS.mtx", 28), native_outputs::Measure::Share);
  std::vector<native_outputs::MeasuredNetwork> trainings;
  std::vector<native::MeasureTable> shares;
  for (unsigned k = 0; k < 10; ++k) {
    const native::Network net = DigitNetwork(8, 32, 100 + k, 2.0);
    trainings.push_back(Evaluated(net, "runs/DIGITS" + std::to_string(k) + ".mtx", 8));
    shares.push_back(native::Shares(native::UnroundedRelevance(net)));
  }
  std::ofstream(dir + "/digits-trainings.svg", std::ios::binary)
      << native_outputs::SummarySvg(native_outputs::SummaryOfNetworks(trainings, "share", shares));
  return 0;
}
