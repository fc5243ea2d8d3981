#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rlx::native {

// The data reader's use of the model readers' module (see model_module_terms.h): an .npz archive of
// data is read where libzip is, and handed back as plain doubles. No exception crosses it.

// X (rows x columns) and, when the archive holds it, y (rows x yColumns: a 1-D y is one column),
// both row after row, every element widened exactly to double (integers and booleans as their
// values). Finiteness is not checked here: the data reader says where a value is not.
struct DataArrays {
  size_t rows = 0, columns = 0;
  std::vector<double> x;
  bool hasY = false;
  size_t yColumns = 0;
  std::vector<double> y;
};

struct DataArraysReading {
  bool read = false;
  bool noReaders = false;  // the module could not be loaded, or the build has none
  std::string failure;     // one line, without the file's name
  DataArrays arrays;
};

// The archive at `path`, or, when path is null, the `size` bytes at `bytes` (standard input).
using ReadDataArraysFunction = void (*)(const char* path, const std::byte* bytes, size_t size,
                                        DataArraysReading& reading);

inline constexpr const char* kReadDataArraysSymbol = "rlx_read_data_arrays";

}  // namespace rlx::native
