#include "batch/model_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "network/message_text.h"

namespace rlx::batch {
namespace {

namespace fs = std::filesystem;

struct LoadedModule {
  network::ReadModelFunction read = nullptr;
  network::ReadDataArraysFunction readData = nullptr;
  std::string problem;  // why there is none
};

// Where the module lies: beside the binary (a build tree), then in the installed layout.
LoadedModule Load() {
  std::error_code error;
  const fs::path binary = fs::read_symlink("/proc/self/exe", error);
  const fs::path directory = error ? fs::path(".") : binary.parent_path();
  std::string problem;
  for (const fs::path& candidate : {directory / network::kModelModuleFile,
                                    directory / ".." / "lib" / "rlx" / "models" / network::kModelModuleFile}) {
    if (!fs::exists(candidate, error)) continue;
    void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      problem = network::MessageFileName(::dlerror());  // it names the module's path
      continue;
    }
    // The module stays loaded for the rest of the run.
    void* entry = ::dlsym(module, network::kReadModelSymbol);
    void* dataEntry = ::dlsym(module, network::kReadDataArraysSymbol);
    if (entry != nullptr && dataEntry != nullptr) {
      return {reinterpret_cast<network::ReadModelFunction>(entry), reinterpret_cast<network::ReadDataArraysFunction>(dataEntry), {}};
    }
    problem = network::MessageFileName(candidate.string()) + " holds no readers";
  }
  if (problem.empty()) problem = std::string(network::kModelModuleFile) + " is not installed beside rlx";
  return {nullptr, nullptr, "the readers of ONNX and NumPy files cannot be loaded: " + problem};
}

// `call` with the loaded module and the reading to fill, or the reading that says why there is no
// module.
template <typename Reading, typename Call>
Reading ThroughModule(Call call) {
  Reading reading;
#if RLX_MODEL_FORMATS
  static const LoadedModule module = Load();
  if (module.read != nullptr) {
    call(module, reading);
    return reading;
  }
  reading.failure = module.problem;
#else
  (void)call;
  reading.failure = "this rlx was built without the readers of ONNX and NumPy files";
#endif
  reading.noReaders = true;
  return reading;
}

}  // namespace

network::ModelReading ReadThroughModelModule(const std::string& path, network::ModelKind kind) {
  return ThroughModule<network::ModelReading>(
      [&](const LoadedModule& module, network::ModelReading& reading) { module.read(path.c_str(), kind, reading); });
}

network::DataArraysReading ReadDataArraysThroughModelModule(const std::string& path, std::span<const std::byte> bytes) {
  return ThroughModule<network::DataArraysReading>([&](const LoadedModule& module, network::DataArraysReading& reading) {
    module.readData(path.empty() ? nullptr : path.c_str(), bytes.data(), bytes.size(), reading);
  });
}

}  // namespace rlx::batch
