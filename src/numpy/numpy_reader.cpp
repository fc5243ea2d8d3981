#include "numpy/numpy_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "numpy/layer_chain.h"
#include "numpy/npz_archive.h"
#include "native/regular_file.h"

namespace rlx::numpy {
namespace {

using native::ReadFailure;

class FileSource : public ByteSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  size_t Read(std::span<std::byte> into) override {
    const size_t count = std::fread(into.data(), 1, into.size(), file_);
    // fread gives a short count both at the end of the file and on an error. Only ferror tells
    // them apart, so an early end is passed on as a smaller count.
    if (count < into.size() && std::ferror(file_)) throw ReadFailure(std::string("cannot be read: ") + std::strerror(errno));
    return count;
  }

 private:
  std::FILE* file_;
};

[[noreturn]] void RefuseLoneArray(ByteSource& source, uint64_t size) {
  // The name is empty because a lone array has none. Three dimensions, for instance, are already
  // refused inside this call, with its own message.
  const NpyPreamble preamble = ReadNpyPreamble(source, size, "");
  const std::string shape = ShapeText(preamble.header.shape);
  if (preamble.header.shape.size() == 1) {
    throw ReadFailure("a lone .npy array of shape " + shape + ", a bias vector, is no network");
  }
  throw ReadFailure("a lone .npy matrix, shape " + shape +
                    ", is a network without a hidden layer; save the network's matrices together in an .npz "
                    "archive (np.savez)");
}

}  // namespace

native::Network ReadNpzNetwork(const std::filesystem::path& path) { return ChainLayers(ReadNpzArchive(path)); }

native::Network ReadNpzNetwork(std::span<const std::byte> bytes) { return ChainLayers(ReadNpzArchive(bytes)); }

native::Network ReadNpyNetwork(const std::filesystem::path& path) {
  native::RegularFile opened = OpenNumpyFile(path);
  const uint64_t size = opened.size();
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fdopen(opened.fd(), "rb"), &std::fclose);
  if (!file) throw ReadFailure(std::string("cannot be read: ") + std::strerror(errno));
  opened.Release();
  FileSource source(file.get());
  RefuseLoneArray(source, size);
}

native::Network ReadNpyNetwork(std::span<const std::byte> bytes) {
  MemorySource source(bytes);
  RefuseLoneArray(source, bytes.size());
}

}  // namespace rlx::numpy
