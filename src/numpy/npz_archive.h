#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <span>
#include <vector>

#include "native/regular_file.h"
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
// is a zip bomb, not a network. Throws rlx::native::ReadFailure.
std::vector<NpyArray> ReadNpzArchive(const std::filesystem::path& path);
std::vector<NpyArray> ReadNpzArchive(std::span<const std::byte> bytes);

// The archive or array file for reading, when it is a regular file: never waits for a FIFO or a
// device. Throws rlx::native::ReadFailure ("cannot be read: ...", "is a FIFO, not a regular file").
native::RegularFile OpenNumpyFile(const std::filesystem::path& path);
// The members one at a time, in the same order and after the same checks, each handed to `take`
// with its name (without ".npy"), its data as it is inflated and its size. Data may compress far
// better than weights (columns of zeros), so the bound on expansion is the caller's choice;
// without it, what a member may expand to is still bounded by its compressed size.
enum class Expansion { kBounded, kUnbounded };
using MemberReader = std::function<void(const std::string& name, ByteSource& data, uint64_t size)>;
void ReadNpzMembers(const std::filesystem::path& path, Expansion expansion, const MemberReader& take);
void ReadNpzMembers(std::span<const std::byte> bytes, Expansion expansion, const MemberReader& take);

}  // namespace rlx::numpy
