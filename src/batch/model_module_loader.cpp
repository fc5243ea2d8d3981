#include "batch/model_module_loader.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "native/message_text.h"

namespace rlx::batch {
namespace {

namespace fs = std::filesystem;

struct LoadedModule {
  native::ReadModelFunction read = nullptr;
  native::ReadDataArraysFunction readData = nullptr;
  std::string problem;       // why there is none
  bool outOfMemory = false;  // none for want of memory: the next file tries again
};

// The loader says only that it could not map a library, not why: whether it was for want of
// address space shows in whether a mapping of about the readers' size can be made now.
bool ForWantOfMemory(const std::string& problem) {
  if (problem.find(std::strerror(ENOMEM)) != std::string::npos) return true;
  if (problem.find("failed to map segment") == std::string::npos &&
      problem.find("cannot map zero-fill pages") == std::string::npos) {
    return false;
  }
  constexpr size_t kRoomOfTheReaders = size_t{64} << 20;
  void* probe = ::mmap(nullptr, kRoomOfTheReaders, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return true;
  ::munmap(probe, kRoomOfTheReaders);
  return false;
}

// The module at `path`, or why it cannot serve (without the words every such failure begins with).
// A module that speaks other terms stays loaded, unused: its entry points are never called.
LoadedModule LoadFrom(const fs::path& path) {
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const std::string said = ::dlerror();
    if (ForWantOfMemory(said)) return {nullptr, nullptr, native::kNotEnoughMemory, true};
    return {nullptr, nullptr, native::MessageFileName(said), false};  // it names the module's path
  }
  const std::string name = native::MessageFileName(path.string());
  void* version = ::dlsym(module, native::kModelModuleVersionSymbol);
  const std::string speaks = "this rlx needs version " + std::to_string(native::kModelModuleTermsVersion) + "; install the module built with it";
  if (version == nullptr) return {nullptr, nullptr, name + " is of an older rlx, without a version of its terms: " + speaks, false};
  const int terms = reinterpret_cast<native::ModelModuleVersionFunction>(version)();
  if (terms != native::kModelModuleTermsVersion) {
    return {nullptr, nullptr, name + " is of another rlx, version " + std::to_string(terms) + " of its terms: " + speaks, false};
  }
  // The module stays loaded for the rest of the run.
  void* entry = ::dlsym(module, native::kReadModelSymbol);
  void* dataEntry = ::dlsym(module, native::kReadDataArraysSymbol);
  if (entry == nullptr || dataEntry == nullptr) return {nullptr, nullptr, name + " holds no readers", false};
  return {reinterpret_cast<native::ReadModelFunction>(entry), reinterpret_cast<native::ReadDataArraysFunction>(dataEntry), {}, false};
}

const char kCannotBeLoaded[] = "the readers of ONNX and NumPy files cannot be loaded: ";

// Where the module lies: beside the binary (a build tree), then in the installed layout.
LoadedModule Load() {
  std::error_code error;
  const fs::path binary = fs::read_symlink("/proc/self/exe", error);
  const fs::path directory = error ? fs::path(".") : binary.parent_path();
  std::string problem;
  for (const fs::path& candidate : {directory / native::kModelModuleFile,
                                    directory / ".." / "lib" / "rlx" / "models" / native::kModelModuleFile}) {
    if (!fs::exists(candidate, error)) continue;
    LoadedModule loaded = LoadFrom(candidate);
    if (loaded.read != nullptr || loaded.outOfMemory) return loaded;
    problem = std::move(loaded.problem);
  }
  if (problem.empty()) problem = std::string(native::kModelModuleFile) + " is not installed beside rlx";
  return {nullptr, nullptr, kCannotBeLoaded + problem, false};
}

// `call` with the loaded module and the reading to fill, or the reading that says why there is no
// module.
template <typename Reading, typename Call>
Reading ThroughModule(Call call) {
  Reading reading;
#if RLX_MODEL_FORMATS
  static LoadedModule module;
  static bool tried = false;
  if (!tried || module.outOfMemory) {
    module = Load();
    tried = true;
  }
  if (module.read != nullptr) {
    call(module, reading);
    return reading;
  }
  reading.failure = module.problem;
  if (module.outOfMemory) return reading;
#else
  (void)call;
  reading.failure = "this rlx was built without the readers of ONNX and NumPy files";
#endif
  reading.noReaders = true;
  return reading;
}

}  // namespace

std::string ModelModuleProblem(const std::string& path) {
  const LoadedModule loaded = LoadFrom(path);
  return loaded.read != nullptr ? std::string() : kCannotBeLoaded + loaded.problem;
}

native::ModelReading ReadThroughModelModule(const std::string& path, native::ModelKind kind) {
  return ThroughModule<native::ModelReading>(
      [&](const LoadedModule& module, native::ModelReading& reading) { module.read(path.c_str(), kind, reading); });
}

native::DataArraysReading ReadDataArraysThroughModelModule(const std::string& path, std::span<const std::byte> bytes) {
  return ThroughModule<native::DataArraysReading>([&](const LoadedModule& module, native::DataArraysReading& reading) {
    module.readData(path.empty() ? nullptr : path.c_str(), bytes.data(), bytes.size(), reading);
  });
}

}  // namespace rlx::batch
