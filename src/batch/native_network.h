#pragma once
#include <string>

#include "native_outputs/measured_network.h"
#include "native/measures.h"
#include "native_outputs/options.h"
#include "host/file_system.h"
#include "native/file_kind.h"
#include "native/network.h"

namespace rlx::batch {

// A network file read natively, by the reader its content asks for: weight text, an ONNX model
// or a NumPy archive. Throws native::ReadFailure for a file that reader cannot take, or that no
// reader of this build reads.
native::Network ReadNetworkFile(const std::string& path, native::FileKind kind);

// Whether the file is a model of today's frameworks (a NumPy file, or an ONNX model this build
// reads) rather than weight text, whole or broken: what --format=rlx cannot read, and what makes
// a table's measure the relevance before rounding down.
bool IsModelFile(const std::string& path);

// The names beside a network, on the host: a weight file's definition file (definitionFile, the
// host name the DOS finds for it; empty for none), else, for any network, its names file
// (base + ".names" in `directory`). Throws native::ReadFailure for a names file that does not
// fit the network.
void TakeNamesBeside(native::Network& network, host::FileSystem& directory, const std::string& hostName,
                     const std::string& definitionFile, const std::string& directoryPath);

// A table as the outputs hold it, [o][i]; the first row takes over the table's storage, so that a
// table of one output is never copied. TableOf is the way back.
std::vector<std::vector<double>> ByOutput(native::MeasureTable table);
native::MeasureTable TableOf(const std::vector<std::vector<double>>& rows);

// The measures an output of these options shows, computed natively, as the outputs take them.
// Throws native::MeasureFailure where one cannot be computed ("Overflow", or Garson's index
// asked of a deeper network).
native_outputs::MeasuredNetwork MeasureNetwork(const native::Network& network, const native_outputs::Options& options);

}  // namespace rlx::batch
