#pragma once
#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "native/data_module.h"

namespace rlx::dataset {

// What the network asks of the data.
struct Wanted {
  // The network's input names, as shown; empty when it has none.
  std::vector<std::string> inputNames;
  size_t inputs = 0;
  // The target columns by their header names; empty when no measure needs a target.
  std::vector<std::string> targets;
};

// One target column: numbers when its first record holds one, else the text of every field
// (class names), to be mapped through the output names by the caller.
struct Target {
  std::string column;  // its header name ("y" for an archive's)
  bool numeric = true;
  std::vector<double> numbers;      // one per record, when numeric
  std::vector<std::string> labels;  // one per record, otherwise
};

struct Data {
  size_t rows = 0, inputs = 0;
  // The inputs of every record as doubles, row after row: values[row * inputs + input].
  std::vector<double> values;
  // The CSV column each input was read from, from 0 (an archive: the column of X).
  std::vector<size_t> inputColumns;
  // In the order asked for; an archive's y is one target of one or more columns of numbers,
  // [row * targetColumns + column], its column "y".
  std::vector<Target> targets;
  size_t targetColumns = 1;  // the columns of an archive's y; 1 for CSV targets, one per Target
  // What the caller should tell the user; one line each.
  std::vector<std::string> warnings;
};

// Data that cannot be read: one line, without the file's name, which the caller adds.
class DataFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads an .npz archive's X and y for the data reader, with its bytes either at a path or in
// memory (path empty): the caller routes it to the model readers' module, where libzip lives.
using ArchiveReader =
    std::function<native::DataArraysReading(const std::string& path, std::span<const std::byte> bytes)>;

// Reads the data of `file`, or of standard input for "-": a CSV file, or an .npz archive when it
// begins as a zip archive does (PK\3\4). Throws DataFailure; "not enough memory for the data"
// when it does not fit.
Data ReadData(const std::string& file, const Wanted& wanted, const ArchiveReader& archives);

// The same from an open descriptor (read to its end, not closed).
Data ReadDataFrom(int descriptor, const Wanted& wanted, const ArchiveReader& archives);

// A CSV text held in memory.
Data ReadCsvText(std::string_view text, const Wanted& wanted);

// The same, handed to the parser in a buffer of `block` bytes at first, as a descriptor's data is:
// records are cut at the buffer's end, and one longer than it grows it.
Data ReadCsvInBlocks(std::string_view text, const Wanted& wanted, size_t block);

// An archive's arrays as the module gives them, checked and matched to the network.
Data DataFromArrays(native::DataArrays arrays, const Wanted& wanted);

}  // namespace rlx::dataset
