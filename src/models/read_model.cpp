// The module of the model readers: its entry points, with C linkage for dlsym: the models, and the
// data that the measures from data read from an .npz archive.
#include <new>

#include "native/data_module.h"
#include "native/file_kind.h"
#include "native/model_module_terms.h"
#include "numpy/npz_data.h"
#include "numpy/numpy_reader.h"
#include "onnx/read_onnx_model.h"

namespace {

using rlx::native::ModelKind;
using rlx::native::ModelReading;

rlx::native::Network ReadAs(const char* path, ModelKind kind) {
  switch (kind) {
    case ModelKind::NumpyArchive: return rlx::numpy::ReadNpzNetwork(path);
    case ModelKind::NumpyArray: return rlx::numpy::ReadNpyNetwork(path);
    default: return rlx::onnx::ReadOnnxModel(path);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int rlx_model_module_version() {
  return rlx::native::kModelModuleTermsVersion;
}

extern "C" __attribute__((visibility("default"))) void rlx_read_model(const char* path, ModelKind kind,
                                                                      ModelReading& reading) {
  try {
    reading.network = ReadAs(path, kind);
    reading.read = true;
  } catch (const rlx::native::NotANetworkFile& failure) {
    reading.toldKind = true;
    reading.failure = failure.what();
  } catch (const rlx::onnx::NotAModel& failure) {
    reading.notAModel = true;
    reading.failure = failure.what();
  } catch (const std::bad_alloc&) {
    reading.failure = rlx::native::kNotEnoughMemory;
  } catch (const std::exception& failure) {
    reading.failure = failure.what();
  }
}

extern "C" __attribute__((visibility("default"))) void rlx_read_data_arrays(const char* path, const std::byte* bytes,
                                                                            size_t size,
                                                                            rlx::native::DataArraysReading& reading) {
  try {
    reading.arrays = path != nullptr ? rlx::numpy::ReadNpzData(path) : rlx::numpy::ReadNpzData(std::span(bytes, size));
    reading.read = true;
  } catch (const std::bad_alloc&) {
    reading.failure = "not enough memory for the data";
  } catch (const std::exception& failure) {
    reading.failure = failure.what();
  }
}
