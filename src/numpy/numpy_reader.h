#pragma once
#include <cstddef>
#include <filesystem>
#include <span>

#include "network/network.h"

namespace rlx::numpy {

// The network in an .npz archive, as np.savez("net.npz", *weights) writes it (see npz_archive.h
// for the order of its arrays, layer_chain.h for how they make the network). It has no names.
// Throws rlx::network::ReadFailure, whose message the caller prefixes with the file's name.
network::Network ReadNpzNetwork(const std::filesystem::path& path);
network::Network ReadNpzNetwork(std::span<const std::byte> bytes);

// A lone .npy array is never a network: one matrix is a network without a hidden layer. Always
// throws rlx::network::ReadFailure, saying what the array is and how to write the network instead;
// only the array's header is read.
network::Network ReadNpyNetwork(const std::filesystem::path& path);
network::Network ReadNpyNetwork(std::span<const std::byte> bytes);

}  // namespace rlx::numpy
