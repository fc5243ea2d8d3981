#pragma once
#include <cstddef>
#include <filesystem>
#include <span>

#include "native/data_module.h"

namespace rlx::numpy {

// The data in an .npz archive, as np.savez("data.npz", X=X, y=y) writes it: X, a matrix of rows x
// inputs (float16, float32 or float64), and optionally y, the target: one value per row, or a
// matrix of one column per target (floating point, integers of any width, or booleans). Other
// members are not read. Every element is widened exactly to double (integers beyond 2^53 to the
// nearest); whether they are finite is the data reader's to say. Throws rlx::native::ReadFailure.
native::DataArrays ReadNpzData(const std::filesystem::path& path);
native::DataArrays ReadNpzData(std::span<const std::byte> bytes);

}  // namespace rlx::numpy
