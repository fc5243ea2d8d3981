#pragma once
#include <cstddef>
#include <filesystem>
#include <span>

#include "native/network.h"

namespace rlx::numpy {

// The network in an .npz archive, as np.savez("net.npz", *weights) writes it (see npz_archive.h
// for the order of its arrays, layer_chain.h for how they make the network). It has no names.
// Throws rlx::native::ReadFailure, whose message the caller prefixes with the file's name.
native::Network ReadNpzNetwork(const std::filesystem::path& path);
native::Network ReadNpzNetwork(std::span<const std::byte> bytes);

// A lone .npy array is never a network: one matrix is a network without a hidden layer. Always
// throws rlx::native::ReadFailure, saying what the array is and how to write the network instead;
// only the array's header is read.
native::Network ReadNpyNetwork(const std::filesystem::path& path);
native::Network ReadNpyNetwork(std::span<const std::byte> bytes);

}  // namespace rlx::numpy
