// NumPy input, chosen by the input's first bytes as rlx chooses by a file's: "PK" an .npz
// archive, "\x93NUMPY" a lone .npy array, anything else the text of a .npy header. An archive is
// a network that holds together (sizes, matrices, finite weights and biases) or a refusal, never anything
// else, and no bigger than the archive allows; reading it again gives the same. A lone array is
// always refused. A header that parses is parsed back to itself from the text NumPy would write,
// and a file built on it is refused for what its header says, not for its data.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz_check.h"
#include "native/network.h"
#include "numpy/npy_header.h"
#include "numpy/numpy_reader.h"

namespace {

using rlx::native::Network;
using rlx::native::ReadFailure;

using Outcome = std::variant<Network, std::string>;

bool SameNetwork(const Network& a, const Network& b) {
  if (a.sizes != b.sizes || a.layers.size() != b.layers.size() || a.unrunnable != b.unrunnable) return false;
  if (a.biases.size() != b.biases.size()) return false;
  for (size_t k = 0; k < a.biases.size(); ++k) {
    if (a.biases[k].size() != b.biases[k].size() ||
        std::memcmp(a.biases[k].data(), b.biases[k].data(), a.biases[k].size() * sizeof(double)) != 0) {
      return false;
    }
  }
  for (size_t k = 0; k < a.layers.size(); ++k) {
    const auto &x = a.layers[k], &y = b.layers[k];
    if (x.rows != y.rows || x.columns != y.columns || x.values.size() != y.values.size()) return false;
    if (std::memcmp(x.values.data(), y.values.data(), x.values.size() * sizeof(double)) != 0) return false;
  }
  return true;
}

// Its values never more than the archive's members may expand to, 2 bytes each at the least.
void CheckNetwork(const Network& network, size_t archiveBytes) {
  FUZZ_CHECK(network.sizes.size() >= 3 && network.layers.size() == network.sizes.size() - 1);
  FUZZ_CHECK(network.inputNames.empty() && network.outputNames.empty());
  uint64_t values = 0;
  for (size_t k = 0; k < network.layers.size(); ++k) {
    const auto& layer = network.layers[k];
    FUZZ_CHECK(network.sizes[k] > 0 && network.sizes[k + 1] > 0);
    FUZZ_CHECK(layer.rows == network.sizes[k + 1] && layer.columns == network.sizes[k]);
    FUZZ_CHECK(layer.values.size() == layer.rows * layer.columns);
    FUZZ_CHECK(std::all_of(layer.values.begin(), layer.values.end(), [](double v) { return std::isfinite(v); }));
    values += layer.values.size();
  }
  // Biases for every layer (finite, one a unit), or none; never activations.
  FUZZ_CHECK(network.activations.empty());
  FUZZ_CHECK(network.biases.empty() || network.biases.size() == network.layers.size());
  FUZZ_CHECK(network.unrunnable.empty() || network.biases.empty());
  for (size_t k = 0; k < network.biases.size(); ++k) {
    FUZZ_CHECK(network.biases[k].size() == network.sizes[k + 1]);
    FUZZ_CHECK(std::all_of(network.biases[k].begin(), network.biases[k].end(), [](double v) { return std::isfinite(v); }));
    values += network.biases[k].size();
  }
  FUZZ_CHECK(values * 2 <= std::max<uint64_t>(16 << 20, uint64_t{100} * archiveBytes));
}

Outcome ReadArchive(std::span<const std::byte> bytes) {
  try {
    Network network = rlx::numpy::ReadNpzNetwork(bytes);
    CheckNetwork(network, bytes.size());
    return network;
  } catch (const ReadFailure& failure) {
    FUZZ_CHECK(failure.what()[0] != '\0');
    return std::string(failure.what());
  }
}

void CheckArchive(std::span<const std::byte> bytes) {
  const Outcome first = ReadArchive(bytes), second = ReadArchive(bytes);
  FUZZ_CHECK(first.index() == second.index());
  if (first.index() == 0) {
    FUZZ_CHECK(SameNetwork(std::get<0>(first), std::get<0>(second)));
  } else {
    FUZZ_CHECK(std::get<1>(first) == std::get<1>(second));
  }
}

std::string LoneArrayRefusal(std::span<const std::byte> bytes) {
  std::optional<std::string> refusal;
  try {
    rlx::numpy::ReadNpyNetwork(bytes);
  } catch (const ReadFailure& failure) {
    refusal = failure.what();
  }
  FUZZ_CHECK(refusal.has_value());
  return *refusal;
}

// A version 1.0 .npy with this header and `dataBytes` zero bytes of data.
std::vector<std::byte> NpyFile(std::string_view header, size_t dataBytes) {
  std::string file = "\x93NUMPY\x01";
  file += '\0';
  const auto length = static_cast<uint16_t>(header.size());
  file += static_cast<char>(length & 0xff);
  file += static_cast<char>(length >> 8);
  file += header;
  file.append(dataBytes, '\0');
  const auto* start = reinterpret_cast<const std::byte*>(file.data());
  return std::vector<std::byte>(start, start + file.size());
}

std::optional<size_t> SmallDataBytes(const rlx::numpy::NpyHeader& header) {
  const std::string_view descr = header.descr;
  if (descr.size() != 3 || (descr[0] != '<' && descr[0] != '>') || descr[1] != 'f' ||
      (descr[2] != '2' && descr[2] != '4' && descr[2] != '8')) {
    return std::nullopt;
  }
  uint64_t bytes = static_cast<uint64_t>(descr[2] - '0');
  for (const uint64_t dimension : header.shape) {
    if (dimension > 4096) return std::nullopt;
    bytes *= dimension;
    if (bytes > 65536) return std::nullopt;
  }
  return bytes;
}

void CheckHeader(std::string_view text) {
  rlx::numpy::NpyHeader header;
  try {
    header = rlx::numpy::ParseNpyHeader(text);
  } catch (const ReadFailure& failure) {
    FUZZ_CHECK(std::string_view(failure.what()).ends_with(" of the header"));
    return;
  }
  const std::string written = rlx::numpy::NpyHeaderText(header);
  FUZZ_CHECK(rlx::numpy::ParseNpyHeader(written) == header);
  if (text.size() > 65535) return;
  const auto dataBytes = SmallDataBytes(header);
  const std::string refusal = LoneArrayRefusal(NpyFile(text, dataBytes.value_or(0)));
  const bool matrix = header.shape.size() == 2 && header.shape[0] > 0 && header.shape[1] > 0;
  const bool taken = dataBytes && (header.shape.size() == 1 || matrix);
  FUZZ_CHECK(taken == refusal.starts_with("a lone .npy"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span bytes(reinterpret_cast<const std::byte*>(data), size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.starts_with("PK")) {
    CheckArchive(bytes);
  } else if (text.starts_with("\x93NUMPY")) {
    LoneArrayRefusal(bytes);
  } else {
    CheckHeader(text);
  }
  return 0;
}
