#include "network/file_kind.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <optional>
#include <string_view>

#include "network/network.h"
#include "network/text_lines.h"

namespace rlx::network {
namespace {

constexpr std::string_view kZipEntry{"PK\3\4", 4};
constexpr std::string_view kNumpyMagic{"\x93NUMPY", 6};
constexpr std::string_view kWeightsField = "weights ";

// Whether a line of `text` begins with the weights line's first field. A line begins at the
// start and after every CR or LF, as the readers end lines.
bool HoldsWeightsLine(std::string_view text, bool atLineStart) {
  if (atLineStart && text.starts_with(kWeightsField)) return true;
  for (size_t at = text.find(kWeightsField, 1); at != std::string_view::npos; at = text.find(kWeightsField, at + 1)) {
    if (text[at - 1] == '\r' || text[at - 1] == '\n') return true;
  }
  return false;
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

FileKind KindOfBytes(std::string_view bytes) {
  if (bytes.starts_with(kZipEntry)) return FileKind::NumpyArchive;
  if (bytes.starts_with(kNumpyMagic)) return FileKind::NumpyArray;
  return HoldsWeightsLine(bytes, true) ? FileKind::WeightText : FileKind::Other;
}

FileKind KindOfFile(const std::string& path) {
  if (!IsRegularFile(path)) return FileKind::WeightText;
  FileSource source(path);
  // Blocks overlap by the field's length less one, so a field across two blocks is seen. A
  // small file takes a small block, not cleared first.
  constexpr size_t kCarry = kWeightsField.size();
  constexpr size_t kLargestBlock = size_t{1} << 20;
  const size_t blockSize = std::min(kLargestBlock, source.Remaining().value_or(kLargestBlock) + 1);
  const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(blockSize + kCarry);
  size_t kept = 0;
  bool first = true;
  for (;;) {
    const size_t read = source.Read(std::span(block.get() + kept, blockSize));
    if (read == 0) return FileKind::Other;
    const std::string_view bytes(block.get(), kept + read);
    if (first) {
      const FileKind kind = KindOfBytes(bytes);
      if (kind != FileKind::Other) return kind;
    } else if (HoldsWeightsLine(bytes, false)) {
      return FileKind::WeightText;
    }
    first = false;
    kept = std::min(kCarry, bytes.size());
    std::memmove(block.get(), bytes.data() + bytes.size() - kept, kept);
  }
}

}  // namespace rlx::network

namespace rlx::network {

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

}  // namespace rlx::network
