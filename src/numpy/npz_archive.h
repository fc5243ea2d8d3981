#pragma once
#include <cstddef>
#include <filesystem>
#include <span>
#include <vector>

#include "network/regular_file.h"
#include "numpy/npy_array.h"

namespace rlx::numpy {

// The arrays of an .npz archive (what np.savez and np.savez_compressed write: a zip archive of
// .npy members, stored or deflated, zip64 or not), in the network's order: those named arr_N by
// N, then the others in the archive's order. np.savez names its positional arguments arr_N and
// writes its named ones first, so this is the order of the call that wrote the file.
//
// Before any data is read, every member must be a .npy, unencrypted, stored or deflated, its
// sizes possible (its compressed data within the archive, its size what that data can give); and the members together must not expand past 100
// times the archive (16 MiB always allowed): trained weights barely compress, so anything beyond
// is a zip bomb, not a network. Throws rlx::network::ReadFailure.
std::vector<NpyArray> ReadNpzArchive(const std::filesystem::path& path);
std::vector<NpyArray> ReadNpzArchive(std::span<const std::byte> bytes);

// The archive or array file for reading, when it is a regular file: never waits for a FIFO or a
// device. Throws rlx::network::ReadFailure ("cannot be read: ...", "is a FIFO, not a regular file").
network::RegularFile OpenNumpyFile(const std::filesystem::path& path);

}  // namespace rlx::numpy
