// Draws the README's pictures through the routines rlx draws them with, from networks made up
// here that look like a digit classifier's (weights falling off from the middle of the image):
//   readme_pictures DIR   writes DIR/digits-784.svg (the share heat map of a 784-32-10 network)
//                         and DIR/digits-trainings.svg (the summary of 10 trainings of 64-32-10);
//                         DIR/flowers-profile.svg and DIR/flowers-agreement.svg, the measures
//                         from data of a 4-6-3 tanh/softmax network on 150 made-up flowers
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <filesystem>

#include "batch/data_run.h"
#include "batch/native_network.h"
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

// Four measurements of three kinds of flower, into six tanh units and a softmax over the kinds;
// the data 150 flowers drawn around each kind's middle, the kind the network's own.
native::Network FlowerNetwork() {
  std::mt19937 draws(11);
  std::normal_distribution<double> normal(0, 1);
  native::Network net;
  net.sizes = {4, 6, 3};
  native::WeightMatrix toHidden{6, 4, {}}, toOutputs{3, 6, {}};
  const double lean[4] = {0.4, 0.15, 1.2, 0.9};  // the petals tell the kinds apart
  for (size_t h = 0; h < 6; ++h) {
    for (size_t i = 0; i < 4; ++i) toHidden.values.push_back(std::round(lean[i] * normal(draws) * 1000) / 1000);
  }
  for (size_t k = 0; k < 18; ++k) toOutputs.values.push_back(std::round(1.5 * normal(draws) * 1000) / 1000);
  net.layers = {toHidden, toOutputs};
  net.biases = {std::vector<double>(6), std::vector<double>(3)};
  for (auto& layer : net.biases) {
    for (double& b : layer) b = std::round(0.3 * normal(draws) * 1000) / 1000;
  }
  net.activations = {{native::Activation::kTanh}, {native::Activation::kSoftmax}};
  net.inputNames = {"sepal length", "sepal width", "petal length", "petal width"};
  net.outputNames = {"setosa", "versicolor", "virginica"};
  return net;
}

void WriteFlowers(const std::string& path) {
  std::mt19937 draws(12);
  std::normal_distribution<double> normal(0, 1);
  const double middles[3][4] = {{-1.0, 0.8, -1.3, -1.2}, {0.1, -0.6, 0.3, 0.1}, {0.9, -0.1, 1.0, 1.1}};
  std::ofstream csv(path, std::ios::binary);
  csv << "sepal length,sepal width,petal length,petal width\n";
  char row[128];
  for (int k = 0; k < 150; ++k) {
    const double* middle = middles[k % 3];
    std::snprintf(row, sizeof row, "%.3f,%.3f,%.3f,%.3f\n", middle[0] + 0.5 * normal(draws), middle[1] + 0.5 * normal(draws),
                  middle[2] + 0.4 * normal(draws), middle[3] + 0.4 * normal(draws));
    csv << row;
  }
}

// The flowers' measures named in `measures`, as the batch computes them.
native_outputs::MeasuredNetwork FlowerMeasures(const std::string& data, std::vector<native_outputs::Measure> measures,
                                               native_outputs::Format format) {
  native_outputs::Options options;
  options.format = format;
  options.measure = measures.front();
  options.measureGiven = true;
  options.measures = std::move(measures);
  options.data.file = data;
  const native::Network net = FlowerNetwork();
  native_outputs::MeasuredNetwork shown = batch::MeasureNetwork(net, options);
  shown.file = "flowers.onnx";
  shown.baseName = "FLOWERS";
  shown.stampLine = "FLOWERS: 01-03-2027 @ 10:30:00";
  batch::RunData run(options.data);
  std::vector<std::string> warnings;
  batch::MeasureOnData(net, options, run, shown, warnings);
  batch::TakeAgreement(options, shown);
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

  using native_outputs::Measure;
  const std::string flowers = (std::filesystem::temp_directory_path() / "rlx_readme_flowers.csv").string();
  WriteFlowers(flowers);
  native_outputs::Options profile;
  profile.measures = {Measure::Profile};
  std::ofstream(dir + "/flowers-profile.svg", std::ios::binary)
      << native_outputs::SvgPicture(FlowerMeasures(flowers, profile.measures, native_outputs::Format::Svg), profile);
  native_outputs::Options agreement;
  agreement.measures = {Measure::Relevance, Measure::Garson, Measure::Gradient, Measure::Sensitivity,
                        Measure::IntegratedGradients};
  std::ofstream(dir + "/flowers-agreement.svg", std::ios::binary)
      << native_outputs::SvgPicture(FlowerMeasures(flowers, agreement.measures, native_outputs::Format::Svg), agreement);
  std::filesystem::remove(flowers);
  return 0;
}
