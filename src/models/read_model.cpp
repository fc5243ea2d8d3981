// The module of the model readers: its one entry point, with C linkage for dlsym.
#include <new>

#include "network/file_kind.h"
#include "network/model_module.h"
#include "numpy/numpy_reader.h"
#include "onnx/read_onnx_model.h"

namespace {

using rlx::network::ModelKind;
using rlx::network::ModelReading;

rlx::network::Network ReadAs(const char* path, ModelKind kind) {
  switch (kind) {
    case ModelKind::NumpyArchive: return rlx::numpy::ReadNpzNetwork(path);
    case ModelKind::NumpyArray: return rlx::numpy::ReadNpyNetwork(path);
    default: return rlx::onnx::ReadOnnxModel(path);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void rlx_read_model(const char* path, ModelKind kind,
                                                                      ModelReading& reading) {
  try {
    reading.network = ReadAs(path, kind);
    reading.read = true;
  } catch (const rlx::network::NotANetworkFile& failure) {
    reading.toldKind = true;
    reading.failure = failure.what();
  } catch (const rlx::onnx::NotAModel& failure) {
    reading.notAModel = true;
    reading.failure = failure.what();
  } catch (const std::bad_alloc&) {
    reading.failure = "not enough memory for the network";
  } catch (const std::exception& failure) {
    reading.failure = failure.what();
  }
}
