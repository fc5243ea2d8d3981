#pragma once
#include <string>

#include <span>

#include "native/data_module.h"
#include "native/model_module_terms.h"

namespace rlx::batch {

// Reads a model file through the module of the model readers, loaded at the first call (beside
// the rlx binary in a build tree, or in ../lib/rlx/models of an installed one). A build without
// the model formats, or a module that cannot be loaded, gives a reading that failed and says why.
native::ModelReading ReadThroughModelModule(const std::string& path, native::ModelKind kind);

// The X and y of an .npz archive of data, at `path`, or in `bytes` when path is empty (standard
// input), through the same module: the data reader's dataset::ArchiveReader.
native::DataArraysReading ReadDataArraysThroughModelModule(const std::string& path, std::span<const std::byte> bytes);

// Why the module at `path` cannot serve this rlx (it cannot be loaded, speaks other terms than
// native/model_module_terms.h, or holds no readers), as a reading would say it; empty when it can.
std::string ModelModuleProblem(const std::string& path);

}  // namespace rlx::batch
