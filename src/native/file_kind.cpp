#include "native/file_kind.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <tuple>

#include "native/text_lines.h"

namespace rlx::native {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kZipEntry = "PK\3\4"sv;
constexpr std::string_view kNumpyMagic = "\x93NUMPY"sv;
constexpr std::string_view kHdf5Signature = "\x89HDF\r\n\x1a\n"sv;
// What pickle protocol 2 writes for the number torch.save puts first in its legacy format.
constexpr std::string_view kLegacyTorchStart = "\x80\x02\x8a\x0a\x6c\xfc\x9c\x46\xf9\x20\x6a\xa8\x50\x19"sv;
constexpr std::string_view kWeightsField = "weights ";

// Signatures of files that are plainly no network: pictures, compressed data, programs.
constexpr std::array kBinarySignatures = {
    "\x89PNG\r\n\x1a\n"sv, "\xFF\xD8\xFF"sv, "GIF87a"sv, "GIF89a"sv, "\x1F\x8B"sv, "\x7F" "ELF"sv,
};

// HDF5 looks for its signature at these offsets, a user block being allowed before it.
constexpr uint64_t kHdf5FirstUserBlock = 512;

constexpr size_t kBinaryLookedAt = 4096;

// Whether a line of `text` begins with the weights line's first field. A line begins at the
// start and after every CR or LF, as the readers end lines.
bool HoldsWeightsLine(std::string_view text, bool atLineStart) {
  if (atLineStart && text.starts_with(kWeightsField)) return true;
  for (size_t at = text.find(kWeightsField, 1); at != std::string_view::npos; at = text.find(kWeightsField, at + 1)) {
    if (text[at - 1] == '\r' || text[at - 1] == '\n') return true;
  }
  return false;
}

bool IsPickle(std::string_view bytes) {
  return bytes.size() >= 2 && bytes[0] == '\x80' && bytes[1] >= 2 && bytes[1] <= 5;
}

// An 8-byte little-endian length of a JSON header that the file holds whole, then the header.
bool IsSafetensors(std::string_view bytes, uint64_t fileSize) {
  if (bytes.size() < 9 || bytes[8] != '{') return false;
  uint64_t length = 0;
  for (size_t k = 8; k-- > 0;) length = length << 8 | static_cast<unsigned char>(bytes[k]);
  return length >= 2 && length <= fileSize - 8;
}

// The kind that the first bytes of a file of fileSize bytes tell by a signature; Other for none.
FileKind SignatureKind(std::string_view start, uint64_t fileSize) {
  if (start.starts_with(kZipEntry)) return FileKind::NumpyArchive;
  if (start.starts_with(kNumpyMagic)) return FileKind::NumpyArray;
  if (start.starts_with(kLegacyTorchStart)) return FileKind::TorchCheckpoint;
  if (IsPickle(start)) return FileKind::Pickle;
  for (uint64_t at = 0; at + kHdf5Signature.size() <= start.size(); at = std::max(at * 2, kHdf5FirstUserBlock)) {
    if (start.substr(at).starts_with(kHdf5Signature)) return FileKind::Hdf5;
  }
  if (IsSafetensors(start, fileSize)) return FileKind::Safetensors;
  for (std::string_view signature : kBinarySignatures) {
    if (start.starts_with(signature)) return FileKind::BinaryData;
  }
  return FileKind::Other;
}

// HDF5's signature behind a user block that lies beyond the `looked` bytes already seen.
bool Hdf5FurtherIn(FileSource& source, uint64_t looked, uint64_t fileSize) {
  for (uint64_t at = kHdf5FirstUserBlock; at + kHdf5Signature.size() <= fileSize; at *= 2) {
    if (at + kHdf5Signature.size() <= looked) continue;
    std::array<char, kHdf5Signature.size()> bytes{};
    if (source.ReadAt(at, bytes) == bytes.size() && std::string_view(bytes.data(), bytes.size()) == kHdf5Signature) return true;
  }
  return false;
}

std::string_view WithoutByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

bool IsRegularFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// What tells one state of a file on disk from another.
using FileIdentity = std::tuple<dev_t, ino_t, off_t, time_t, long, time_t, long>;

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec,
                      status.st_ctim.tv_sec, status.st_ctim.tv_nsec};
}

}  // namespace

std::string_view WhatTheFileIs(FileKind kind) {
  switch (kind) {
    case FileKind::NumpyArchive:
    case FileKind::NumpyArray:
    case FileKind::WeightText:
    case FileKind::Other: return {};
    case FileKind::Pickle:
      return "a Python pickle or joblib file: rlx never unpickles; export the network to ONNX, or save its arrays "
             "with numpy.savez";
    case FileKind::TorchCheckpoint:
      return "a PyTorch checkpoint: export the network with torch.onnx.export, or save its arrays with numpy.savez";
    case FileKind::TorchScript:
      return "a TorchScript archive: export the network with torch.onnx.export, or save its arrays with numpy.savez";
    case FileKind::Hdf5: return "an HDF5 file: save the weights with numpy.savez(f, *model.get_weights())";
    case FileKind::KerasArchive: return "a Keras .keras archive: save the weights with numpy.savez(f, *model.get_weights())";
    case FileKind::Safetensors: return "a safetensors file: save the weights with numpy.savez(f, *model.get_weights())";
    case FileKind::BinaryData: return "binary data";
  }
  return {};
}

FileKind KindOfBytes(std::string_view bytes) {
  if (const FileKind kind = SignatureKind(bytes, bytes.size()); kind != FileKind::Other) return kind;
  return HoldsWeightsLine(WithoutByteOrderMark(bytes), true) ? FileKind::WeightText : FileKind::Other;
}

FileKind KindOfFile(const std::string& path) {
  if (!IsRegularFile(path)) return FileKind::WeightText;
  FileSource source(path);
  const uint64_t fileSize = source.Remaining().value_or(0);
  // Blocks overlap by the field's length less one, so a field across two blocks is seen. A
  // small file takes a small block, not cleared first.
  constexpr size_t kCarry = kWeightsField.size();
  constexpr size_t kLargestBlock = size_t{1} << 18;
  const size_t blockSize = std::min(kLargestBlock, source.Remaining().value_or(kLargestBlock) + 1);
  const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(blockSize + kCarry);
  size_t kept = 0;
  bool first = true;
  for (;;) {
    const size_t read = source.Read(std::span(block.get() + kept, blockSize));
    if (read == 0) return FileKind::Other;
    const std::string_view bytes(block.get(), kept + read);
    if (first) {
      const FileKind kind = SignatureKind(bytes, std::max<uint64_t>(fileSize, bytes.size()));
      // Told before the signatures that follow it.
      const bool beforeHdf5 = kind != FileKind::Other && kind != FileKind::Safetensors && kind != FileKind::BinaryData;
      if (!beforeHdf5 && Hdf5FurtherIn(source, bytes.size(), fileSize)) return FileKind::Hdf5;
      if (kind != FileKind::Other) return kind;
      if (HoldsWeightsLine(WithoutByteOrderMark(bytes), true)) return FileKind::WeightText;
    } else if (HoldsWeightsLine(bytes, false)) {
      return FileKind::WeightText;
    }
    first = false;
    kept = std::min(kCarry, bytes.size());
    std::memmove(block.get(), bytes.data() + bytes.size() - kept, kept);
  }
}

bool IsBinaryData(std::string_view bytes) {
  bytes = bytes.substr(0, kBinaryLookedAt);
  const size_t controls = static_cast<size_t>(std::count_if(bytes.begin(), bytes.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != 0 && byte != '\t' && byte != '\n' && byte != '\r' && byte != 0x1A) || byte == 0x7F;
  }));
  return controls * 100 > bytes.size();
}

bool FileIsBinaryData(const std::string& path) {
  try {
    FileSource source(path);
    std::array<char, kBinaryLookedAt> bytes;
    size_t filled = 0;
    while (filled < bytes.size()) {
      const size_t read = source.Read(std::span(bytes.data() + filled, bytes.size() - filled));
      if (read == 0) break;
      filled += read;
    }
    return IsBinaryData(std::string_view(bytes.data(), filled));
  } catch (const ReadFailure&) {
    return false;
  }
}

}  // namespace rlx::native

namespace rlx::native {

FileKind RememberedKindOfFile(const std::string& path) {
  // By the file itself, not its name: the run may name one file in more than one way.
  static std::mutex mutex;
  static std::map<FileIdentity, FileKind> remembered;
  const std::optional<FileIdentity> identity = IdentityOf(path);
  if (!identity) return KindOfFile(path);
  {
    const std::lock_guard lock(mutex);
    if (const auto known = remembered.find(*identity); known != remembered.end()) return known->second;
  }
  const FileKind kind = KindOfFile(path);
  // Kept only when the file did not change while it was looked at.
  if (IdentityOf(path) == identity) {
    const std::lock_guard lock(mutex);
    remembered[*identity] = kind;
  }
  return kind;
}

}  // namespace rlx::native
