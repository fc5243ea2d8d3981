// The CSV data reader. Byte 0 sets what the network asks: bits 0-2 the inputs (0-7), bit 3 names
// for them ("a", "b", ...), bit 4 a target column "t"; byte 1 the reader's first block (1-256
// bytes); the rest is the text. The data holds together (rows, one double per input and row, all
// finite, inputs from distinct columns, a value per row for each target) or fails with one line
// of printable text; read in blocks it gives exactly what it gives whole.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dataset/data_reader.h"
#include "native/utf8.h"
#include "fuzz_check.h"

namespace {

using rlx::dataset::Data;
using rlx::dataset::DataFailure;

using Outcome = std::variant<Data, std::string>;

void CheckData(const Data& data, const rlx::dataset::Wanted& wanted) {
  FUZZ_CHECK(data.rows > 0 && data.inputs == wanted.inputs);
  FUZZ_CHECK(data.values.size() == data.rows * data.inputs);
  for (const double value : data.values) FUZZ_CHECK(std::isfinite(value));
  FUZZ_CHECK(data.inputColumns.size() == data.inputs);
  FUZZ_CHECK(std::set<size_t>(data.inputColumns.begin(), data.inputColumns.end()).size() == data.inputs);
  FUZZ_CHECK(data.targets.size() == wanted.targets.size());
  for (const auto& target : data.targets) {
    FUZZ_CHECK((target.numeric ? target.numbers.size() : target.labels.size()) == data.rows);
    for (const double value : target.numbers) FUZZ_CHECK(std::isfinite(value));
  }
}

template <typename Read>
Outcome ReadOutcome(Read read, const rlx::dataset::Wanted& wanted) {
  try {
    Data data = read();
    CheckData(data, wanted);
    return data;
  } catch (const DataFailure& failure) {
    const std::string_view message = failure.what();
    FUZZ_CHECK(!message.empty());
    // Text of the file is shown by the rule of every message: printable UTF-8, no control byte.
    FUZZ_CHECK(!rlx::native::FirstIllFormedByte(message));
    for (size_t k = 0; k < message.size(); ++k) {
      const auto byte = static_cast<uint8_t>(message[k]);
      const bool c1 = byte == 0xC2 && k + 1 < message.size() && (static_cast<uint8_t>(message[k + 1]) & 0xE0) == 0x80;
      FUZZ_CHECK(byte >= 0x20 && byte != 0x7F && !c1);
    }
    return std::string(message);
  }
}

bool Same(const Outcome& a, const Outcome& b) {
  if (a.index() != b.index()) return false;
  if (a.index() == 1) return std::get<1>(a) == std::get<1>(b);
  const Data &x = std::get<0>(a), &y = std::get<0>(b);
  if (x.rows != y.rows || x.inputColumns != y.inputColumns || x.warnings != y.warnings) return false;
  if (x.values.size() != y.values.size() ||
      (!x.values.empty() && std::memcmp(x.values.data(), y.values.data(), x.values.size() * sizeof(double)) != 0)) {
    return false;
  }
  for (size_t t = 0; t < x.targets.size(); ++t) {
    if (x.targets[t].numeric != y.targets[t].numeric || x.targets[t].labels != y.targets[t].labels ||
        x.targets[t].numbers != y.targets[t].numbers) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  rlx::dataset::Wanted wanted;
  wanted.inputs = data[0] & 7u;
  if (data[0] & 8u) {
    for (size_t i = 0; i < wanted.inputs; ++i) wanted.inputNames.push_back(std::string(1, static_cast<char>('a' + i)));
  }
  if (data[0] & 16u) wanted.targets = {"t"};
  const size_t block = 1 + data[1];
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const Outcome whole = ReadOutcome([&] { return rlx::dataset::ReadCsvText(text, wanted); }, wanted);
  const Outcome cut = ReadOutcome([&] { return rlx::dataset::ReadCsvInBlocks(text, wanted, block); }, wanted);
  FUZZ_CHECK(Same(whole, cut));
  return 0;
}
