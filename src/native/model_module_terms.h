#pragma once
#include <string>

#include "native/network.h"

namespace rlx::native {

// The readers of the model formats (ONNX, NumPy) live in a module of their own, loaded only when
// a model file is read: their libraries (protobuf, ONNX, libzip and what it pulls in) would
// otherwise be mapped and initialised at every start of rlx, the full-screen program's included,
// for some milliseconds. These are the terms both sides of it speak; no exception crosses it.

enum class ModelKind { Onnx, NumpyArchive, NumpyArray };

// What reading one model file gave: the network, or the reader's failure.
struct ModelReading {
  bool read = false;
  bool notAModel = false;  // not a model of that kind at all (ONNX: not a model with a graph)
  bool noReaders = false;  // the module could not be loaded, or the build has none
  bool toldKind = false;   // a file of another kind told for what it is, in `failure` (NotANetworkFile)
  std::string failure;     // one line, without the file's name
  Network network;
};

using ReadModelFunction = void (*)(const char* path, ModelKind kind, ModelReading& reading);

inline constexpr const char* kModelModuleFile = "rlx-models.so";
inline constexpr const char* kReadModelSymbol = "rlx_read_model";

// The version of these terms (ModelReading and the Network in it, DataArraysReading), which the
// module gives through its version symbol: raised whenever they change, so that a module built
// for other terms is refused, never misread. 2: the network's biases and activations.
inline constexpr int kModelModuleTermsVersion = 2;
using ModelModuleVersionFunction = int (*)();
inline constexpr const char* kModelModuleVersionSymbol = "rlx_model_module_version";

}  // namespace rlx::native
