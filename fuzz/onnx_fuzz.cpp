// ReadOnnxModel on the input as a model file, alone in a folder of its own: a network or a
// ReadFailure, never another exception or a crash. A network read has a hidden layer, layers
// that chain with their sizes, finite weights (widened from what the file holds: never more of
// them than its bytes, once for each layer that uses them) and no names; reading it again gives
// the same network bit for bit, its biases and activations too (one a layer, or none with the
// reason the measures from data cannot run it). Where the wire format breaks is found exactly where the library
// fails to parse, and within the file.
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>

#include "fuzz_check.h"
#include "onnx/proto.h"
#include "onnx/read_onnx_model.h"
#include "onnx/wire_break.h"

namespace {

// Removed again when the fuzzer ends.
struct ScratchFolder {
  std::filesystem::path path;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::string& ModelPath() {
  static const ScratchFolder folder{std::filesystem::temp_directory_path() / ("rlx-onnx-fuzz-" + std::to_string(getpid()))};
  static const std::string path = [] {
    std::filesystem::create_directories(folder.path);
    return (folder.path / "model.onnx").string();
  }();
  return path;
}

std::optional<rlx::native::Network> Read() {
  try {
    return rlx::onnx::ReadOnnxModel(ModelPath());
  } catch (const rlx::native::ReadFailure& failure) {
    FUZZ_CHECK(failure.what()[0] != '\0');
    FUZZ_CHECK(std::string(failure.what()).find('\n') == std::string::npos);
    return std::nullopt;
  }
}

void CheckNetwork(const rlx::native::Network& network, size_t size) {
  FUZZ_CHECK(network.sizes.size() >= 3);
  FUZZ_CHECK(network.layers.size() + 1 == network.sizes.size());
  FUZZ_CHECK(network.inputNames.empty() && network.outputNames.empty());
  for (size_t k = 0; k < network.layers.size(); ++k) {
    const rlx::native::WeightMatrix& layer = network.layers[k];
    FUZZ_CHECK(layer.columns == network.sizes[k] && layer.rows == network.sizes[k + 1]);
    FUZZ_CHECK(layer.rows > 0 && layer.columns > 0 && layer.values.size() == layer.rows * layer.columns);
    FUZZ_CHECK(layer.values.size() <= size);
    for (double value : layer.values) FUZZ_CHECK(std::isfinite(value));
  }
  // Biases and activations for every layer, or none with the reason the measures from data cannot run it.
  const bool runnable = network.unrunnable.empty();
  FUZZ_CHECK(network.biases.size() == (runnable ? network.layers.size() : 0));
  FUZZ_CHECK(network.activations.size() == (runnable ? network.layers.size() : 0));
  FUZZ_CHECK(network.unrunnable.find('\n') == std::string::npos);
  for (size_t k = 0; k < network.biases.size(); ++k) {
    FUZZ_CHECK(network.biases[k].size() == network.sizes[k + 1]);
    for (double value : network.biases[k]) FUZZ_CHECK(std::isfinite(value));
  }
}

bool SameBits(const rlx::native::Network& a, const rlx::native::Network& b) {
  if (a.sizes != b.sizes || a.activations != b.activations || a.unrunnable != b.unrunnable) return false;
  if (a.biases.size() != b.biases.size()) return false;
  for (size_t k = 0; k < a.biases.size(); ++k) {
    for (size_t i = 0; i < a.biases[k].size(); ++i) {
      if (std::bit_cast<uint64_t>(a.biases[k][i]) != std::bit_cast<uint64_t>(b.biases[k][i])) return false;
    }
  }
  for (size_t k = 0; k < a.layers.size(); ++k) {
    for (size_t i = 0; i < a.layers[k].values.size(); ++i) {
      if (std::bit_cast<uint64_t>(a.layers[k].values[i]) != std::bit_cast<uint64_t>(b.layers[k].values[i])) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream file(ModelPath(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The break named in a model that does not parse is where the library fails, and within it.
  const std::span bytes(data, size);
  const std::optional<rlx::onnx::WireBreak> broken = rlx::onnx::FindWireBreak(bytes, *rlx::onnx::proto::ModelProto::descriptor());
  rlx::onnx::proto::ModelProto parsed;
  FUZZ_CHECK(broken.has_value() != parsed.ParsePartialFromArray(data, static_cast<int>(size)));
  FUZZ_CHECK(!broken || broken->offset < size);
  const std::optional<rlx::native::Network> first = Read();
  if (!first) return 0;
  CheckNetwork(*first, size);
  const std::optional<rlx::native::Network> again = Read();
  FUZZ_CHECK(again && SameBits(*first, *again));
  return 0;
}
