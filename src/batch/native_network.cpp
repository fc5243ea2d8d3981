#include "batch/native_network.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <utility>

#include "native/definition_names.h"
#include "native/measures.h"
#include "native/names_file.h"
#include "native/weight_text.h"
#include "batch/model_module_loader.h"

namespace rlx::batch {
namespace {

constexpr const char* kNotANetwork = "not a network file rlx can read";


std::string NotANetworkFile(std::string_view what) { return std::string(kNotANetwork) + " (" + std::string(what) + ")"; }

// Neither a model nor weight text with a weights line, nor of a kind told by its signature:
// binary data, or text, of which what the reader of weight text finds wrong is said, for a
// weight file cut short or written wrongly.
std::string NotANetwork(const std::string& path) {
  if (native::FileIsBinaryData(path)) return NotANetworkFile(native::WhatTheFileIs(native::FileKind::BinaryData));
  try {
    native::ReadWeightTextFile(path);
  } catch (const native::NotEnoughMemory&) {
    throw std::bad_alloc();
  } catch (const native::ReadFailure& failure) {
    return NotANetworkFile(std::string("as weight text: ") + failure.what());
  }
  return kNotANetwork;
}

native::Network ReadModelFile(const std::string& path, native::FileKind kind) {
  const native::ModelKind model = kind == native::FileKind::NumpyArchive ? native::ModelKind::NumpyArchive
                                   : kind == native::FileKind::NumpyArray ? native::ModelKind::NumpyArray
                                                                           : native::ModelKind::Onnx;
  native::ModelReading reading = ReadThroughModelModule(path, model);
  if (reading.read) return std::move(reading.network);
  if (reading.toldKind) throw native::ReadFailure(NotANetworkFile(reading.failure));
  if (reading.notAModel) throw native::ReadFailure(NotANetwork(path));
  if (model == native::ModelKind::Onnx && reading.noReaders) {
    throw native::ReadFailure(NotANetwork(path) + "; " + reading.failure);
  }
  throw native::ReadFailure(reading.failure);
}

bool Named(const native_outputs::Options& options, native_outputs::Measure measure) {
  const std::vector<native_outputs::Measure> named = native_outputs::NamedMeasures(options);
  return std::find(named.begin(), named.end(), measure) != named.end();
}

bool Shows(const native_outputs::Options& options, native_outputs::Measure measure) {
  return options.format == native_outputs::Format::Json || Named(options, measure);
}

}  // namespace

// The first row takes over the table's storage, so that a table of one output is never copied.
std::vector<std::vector<double>> ByOutput(native::MeasureTable table) {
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

native::MeasureTable TableOf(const std::vector<std::vector<double>>& rows) {
  native::MeasureTable table;
  table.rows = rows.size();
  table.columns = rows.empty() ? 0 : rows.front().size();
  for (const std::vector<double>& row : rows) table.values.insert(table.values.end(), row.begin(), row.end());
  return table;
}

bool IsModelFile(const std::string& path) {
  try {
    const native::FileKind kind = native::RememberedKindOfFile(path);
    if (kind == native::FileKind::NumpyArchive || kind == native::FileKind::NumpyArray) return true;
    if (kind == native::FileKind::Other) {
      // A model is one that parses as one, refused or not.
      const native::ModelReading reading = ReadThroughModelModule(path, native::ModelKind::Onnx);
      return reading.read || (!reading.notAModel && !reading.noReaders && !reading.toldKind);
    }
  } catch (const native::ReadFailure&) {
    // Not a model rlx can read: the reader of weight text says what it is.
  }
  return false;
}

native::Network ReadNetworkFile(const std::string& path, native::FileKind kind) {
  if (const std::string_view what = native::WhatTheFileIs(kind); !what.empty()) throw native::ReadFailure(NotANetworkFile(what));
  if (kind != native::FileKind::WeightText) return ReadModelFile(path, kind);
  return native::ReadWeightTextFile(path);
}

void TakeNamesBeside(native::Network& network, host::FileSystem& directory, const std::string& hostName,
                     const std::string& definitionFile, const std::string& directoryPath) {
  if (!definitionFile.empty()) {
    native::ReadDefinitionNamesFile((std::filesystem::path(directoryPath) / definitionFile).string(), network);
    return;
  }
  native::TakeNamesFileBeside(directory, hostName, network);
}

native_outputs::MeasuredNetwork MeasureNetwork(const native::Network& read, const native_outputs::Options& options) {
  const native::Parallelism parallelism;
  native_outputs::MeasuredNetwork network;
  network.sizes = read.sizes;
  network.inputs = static_cast<int>(read.sizes.front());
  network.hidden = static_cast<int>(read.sizes[1]);
  network.outputs = static_cast<int>(read.sizes.back());
  network.inputNames = read.inputNames;
  network.outputNames = read.outputNames;
  native::MeasureTable relevance = native::UnroundedRelevance(read, parallelism);
  if (Shows(options, native_outputs::Measure::Share)) network.share = ByOutput(native::Shares(relevance));
  network.relevance = ByOutput(std::move(relevance));
  if (Shows(options, native_outputs::Measure::Signed)) network.signedSum = ByOutput(native::SignedMeasure(read, parallelism));
  const bool oneHiddenLayer = read.sizes.size() == 3;
  if (Named(options, native_outputs::Measure::Garson) || (options.format == native_outputs::Format::Json && oneHiddenLayer)) {
    network.garson = ByOutput(native::Garson(read));
  }
  return network;
}

}  // namespace rlx::batch
