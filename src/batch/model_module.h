#pragma once
#include <string>

#include "network/model_module.h"

namespace rlx::batch {

// Reads a model file through the module of the model readers, loaded at the first call (beside
// the rlx binary in a build tree, or in ../lib/rlx/models of an installed one). A build without
// the model formats, or a module that cannot be loaded, gives a reading that failed and says why.
network::ModelReading ReadThroughModelModule(const std::string& path, network::ModelKind kind);

}  // namespace rlx::batch
