#include "batch/native_network.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

#include "network/definition_names.h"
#include "network/measures.h"
#include "network/names_file.h"
#include "network/weight_text.h"
#include "batch/model_module.h"

namespace rlx::batch {
namespace {

constexpr const char* kNotANetwork = "not a network file rlx can read";


// Neither a model nor weight text with a weights line: what the reader of weight text finds
// wrong with it is said too, for a weight file cut short or written wrongly.
std::string NotANetwork(const std::string& path) {
  try {
    network::ReadWeightTextFile(path);
  } catch (const network::ReadFailure& failure) {
    return std::string(kNotANetwork) + " (as weight text: " + failure.what() + ")";
  }
  return kNotANetwork;
}

network::Network ReadModelFile(const std::string& path, network::FileKind kind) {
  const network::ModelKind model = kind == network::FileKind::NumpyArchive ? network::ModelKind::NumpyArchive
                                   : kind == network::FileKind::NumpyArray ? network::ModelKind::NumpyArray
                                                                           : network::ModelKind::Onnx;
  network::ModelReading reading = ReadThroughModelModule(path, model);
  if (reading.read) return std::move(reading.network);
  if (reading.notAModel) throw network::ReadFailure(NotANetwork(path));
  if (model == network::ModelKind::Onnx && reading.noReaders) {
    throw network::ReadFailure(NotANetwork(path) + "; " + reading.failure);
  }
  throw network::ReadFailure(reading.failure);
}

// RLX_THREADS, when set to a whole number, caps the threads of the reading and the measures;
// the results never depend on it.
size_t ThreadsWanted() {
  const char* text = std::getenv("RLX_THREADS");
  if (text == nullptr) return 0;
  char* end = nullptr;
  const unsigned long threads = std::strtoul(text, &end, 10);
  return end != text && *end == '\0' ? static_cast<size_t>(threads) : 0;
}

// The machine's cores, asked once per run: the system answers from a file each time it is asked,
// which for a folder of small networks cost more than reading them. Without RLX_THREADS the
// reader and the measures are given their own defaults (the reader's at most 8) from it.
unsigned Cores() {
  static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return cores;
}

// The first row takes over the table's storage, so that a table of one output is never copied.
std::vector<std::vector<double>> ByOutput(network::MeasureTable table) {
  std::vector<std::vector<double>> rows(table.rows);
  for (size_t o = 1; o < table.rows; ++o) {
    const double* first = table.values.data() + o * table.columns;
    rows[o].assign(first, first + table.columns);
  }
  if (table.rows > 0) {
    table.values.resize(table.columns);
    rows[0] = std::move(table.values);
  }
  return rows;
}

bool Shows(const Options& options, Measure measure) {
  return options.format == Format::Json || options.measure == measure;
}

}  // namespace

bool IsModelFile(const std::string& path) {
  try {
    const network::FileKind kind = network::RememberedKindOfFile(path);
    if (kind == network::FileKind::NumpyArchive || kind == network::FileKind::NumpyArray) return true;
    if (kind == network::FileKind::Other) {
      // A model is one that parses as one, refused or not.
      const network::ModelReading reading = ReadThroughModelModule(path, network::ModelKind::Onnx);
      return reading.read || (!reading.notAModel && !reading.noReaders);
    }
  } catch (const network::ReadFailure&) {
    // Not a model rlx can read: the reader of weight text says what it is.
  }
  return false;
}

network::Network ReadNetworkFile(const std::string& path, network::FileKind kind) {
  if (kind != network::FileKind::WeightText) return ReadModelFile(path, kind);
  network::WeightTextOptions options;
  const size_t wanted = ThreadsWanted();
  options.threads = wanted != 0 ? static_cast<unsigned>(wanted) : std::min(Cores(), 8u);
  return network::ReadWeightTextFile(path, options);
}

void TakeNamesBeside(network::Network& network, host::FileSystem& directory, const std::string& hostName,
                     const std::string& definitionFile, const std::string& directoryPath) {
  if (!definitionFile.empty()) {
    network::ReadDefinitionNamesFile((std::filesystem::path(directoryPath) / definitionFile).string(), network);
    return;
  }
  network::TakeNamesFileBeside(directory, hostName, network);
}

Network MeasuredNetwork(const network::Network& read, const Options& options) {
  const size_t wanted = ThreadsWanted();
  const network::Parallelism parallelism{wanted != 0 ? wanted : Cores()};
  Network network;
  network.sizes = read.sizes;
  network.inputs = static_cast<int>(read.sizes.front());
  network.hidden = static_cast<int>(read.sizes[1]);
  network.outputs = static_cast<int>(read.sizes.back());
  network.inputNames = read.inputNames;
  network.outputNames = read.outputNames;
  network::MeasureTable relevance = network::UnroundedRelevance(read, parallelism);
  if (Shows(options, Measure::Share)) network.share = ByOutput(network::Shares(relevance));
  network.relevance = ByOutput(std::move(relevance));
  if (Shows(options, Measure::Signed)) network.signedSum = ByOutput(network::SignedMeasure(read, parallelism));
  const bool oneHiddenLayer = read.sizes.size() == 3;
  if (options.measure == Measure::Garson || (options.format == Format::Json && oneHiddenLayer)) {
    network.garson = ByOutput(network::Garson(read));
  }
  return network;
}

}  // namespace rlx::batch
