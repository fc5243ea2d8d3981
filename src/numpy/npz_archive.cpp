#include "numpy/npz_archive.h"

#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "native/file_kind.h"

#include "native/message_text.h"
#include "native/regular_file.h"

namespace rlx::numpy {
namespace {

using native::ReadFailure;

// The floor matters for small archives: 1,000 bytes would earn only 100,000 by the ratio but may
// expand to 16,777,216. The ratio takes over from 167,773 bytes upwards.
constexpr uint64_t kExpansionAlwaysAllowed = 16 * 1024 * 1024;
constexpr uint64_t kLargestExpansion = 100;
// Deflate cannot make more than 1032 bytes of one (and a few bytes from none).
constexpr uint64_t kDeflateLargestRatio = 1032, kDeflateSlack = 64;

// Pairs init with fini, so that the text zip_error_strerror may allocate inside the error is
// released even when Refuse throws.
struct ZipErrorHolder {
  zip_error_t error;
  ZipErrorHolder() { zip_error_init(&error); }
  ~ZipErrorHolder() { zip_error_fini(&error); }
};

// The zip library's failure for want of memory, its own or the system's, is worded as every other
// allocation failure.
void ThrowWhenOutOfMemory(zip_error_t* error) {
  constexpr int kZlibMemoryError = -4;  // zlib's Z_MEM_ERROR
  const int system = zip_error_code_system(error);
  if (zip_error_code_zip(error) == ZIP_ER_MEMORY || (zip_error_system_type(error) == ZIP_ET_SYS && system == ENOMEM) ||
      (zip_error_system_type(error) == ZIP_ET_ZLIB && system == kZlibMemoryError)) {
    throw std::bad_alloc();
  }
}

// The zip library's failures to open an archive, in the terms of this program; its own text for
// the rare rest.
std::string ArchiveFailureText(zip_error_t* error) {
  ThrowWhenOutOfMemory(error);
  switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP: return "not a whole zip archive: the end of its central directory is missing (cut short?)";
    case ZIP_ER_INCONS: return "a damaged zip archive: its directory does not agree with its contents";
    case ZIP_ER_EXISTS: return "a damaged zip archive: two of its members have the same name";
    case ZIP_ER_MULTIDISK: return "a zip archive over several disks; rlx reads one in a single file";
    default: return std::string("cannot be read: ") + zip_error_strerror(error);
  }
}

// And its failures to read a member, after `label` (the array's name).
std::string MemberFailureText(const std::string& label, zip_error_t* error) {
  ThrowWhenOutOfMemory(error);
  switch (zip_error_code_zip(error)) {
    case ZIP_ER_CRC: return label + " is damaged: its checksum does not match its data";
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return label + " is damaged: its compressed data cannot be inflated";
    case ZIP_ER_EOF: return label + " is cut short";
    default: return label + " cannot be read: " + zip_error_strerror(error);
  }
}

[[noreturn]] void Refuse(const std::string& what) { throw ReadFailure(what); }

// Discarding closes the archive without writing anything back, and releases the source it owns.
struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// Whether the archive's last bytes are the end of its central directory, without a comment, as
// NumPy writes it.
bool EndsWithItsDirectory(std::span<const std::byte> tail) {
  constexpr unsigned char kEnd[] = {'P', 'K', 5, 6};
  if (tail.size() < 22) return false;
  const std::byte* end = tail.data() + tail.size() - 22;
  return std::memcmp(end, kEnd, sizeof kEnd) == 0 && end[20] == std::byte{0} && end[21] == std::byte{0};
}

Archive OpenArchive(zip_source_t* source, bool endsWithItsDirectory) {
  ZipErrorHolder holder;
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &holder.error);
  // The library says the end is missing where it could not allocate while looking for it. Where
  // the end is there, a second look tells a want of memory that has passed from an archive that
  // only seems to end as one (the source is still the caller's after a failed open).
  if (archive == nullptr && zip_error_code_zip(&holder.error) == ZIP_ER_NOZIP && endsWithItsDirectory) {
    ZipErrorHolder again;
    archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &again.error);
    if (archive == nullptr && zip_error_code_zip(&again.error) != ZIP_ER_NOZIP) {
      zip_source_free(source);
      ThrowWhenOutOfMemory(&again.error);
      Refuse(ArchiveFailureText(&again.error));
    }
  }
  if (archive == nullptr) {
    zip_source_free(source);
    Refuse(ArchiveFailureText(&holder.error));
  }
  return Archive(archive);
}

// One member's data as it is inflated.
class MemberSource : public ByteSource {
 public:
  MemberSource(zip_t* archive, zip_uint64_t index, const std::string& label) : label_(label) {
    file_ = zip_fopen_index(archive, index, 0);
    // A failed open leaves its error in the archive, whereas a failed read leaves it in the file
    // handle. Throwing from the constructor skips the destructor, so zip_fclose never gets a null
    // handle.
    if (file_ == nullptr) Refuse(MemberFailureText(label_, zip_get_error(archive)));
  }
  ~MemberSource() override { zip_fclose(file_); }
  MemberSource(const MemberSource&) = delete;
  MemberSource& operator=(const MemberSource&) = delete;

  // Returns 0 at the end of the member; a negative count is libzip's sign of failure and must be
  // caught before the cast to an unsigned size.
  size_t Read(std::span<std::byte> into) override {
    const zip_int64_t count = zip_fread(file_, into.data(), into.size());
    if (count < 0) Refuse(MemberFailureText(label_, zip_file_get_error(file_)));
    return static_cast<size_t>(count);
  }

 private:
  std::string label_;
  zip_file_t* file_ = nullptr;
};

struct Member {
  // The position in the archive's directory, kept because sorting moves the members while
  // zip_fopen_index still needs it.
  zip_uint64_t index = 0;
  std::string name;  // without ".npy"
  uint64_t size = 0;
  std::optional<uint64_t> number;  // N of a name arr_N
};

// N of "arr_N", written as Python writes a number: no sign, no leading zero.
std::optional<uint64_t> PositionalNumber(const std::string& name) {
  constexpr std::string_view kPrefix = "arr_";
  // At most 18 digits are taken, so the largest number, 999,999,999,999,999,999, fits 64 bits and
  // the loop cannot overflow. "arr_" alone and "arr_01" give no number; "arr_12" gives 1 * 10 + 2
  // = 12.
  if (name.size() <= kPrefix.size() || name.size() > kPrefix.size() + 18 || !name.starts_with(kPrefix)) return std::nullopt;
  const std::string_view digits = std::string_view(name).substr(kPrefix.size());
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  uint64_t number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<uint64_t>(c - '0');
  }
  return number;
}

Member CheckedMember(zip_t* archive, zip_uint64_t index, uint64_t archiveBytes) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) != 0) Refuse(ArchiveFailureText(zip_get_error(archive)));
  const std::string name = stat.name != nullptr ? stat.name : "";
  const std::string label = "member " + native::MessageText(name);
  if (name.size() <= 4 || !name.ends_with(".npy")) Refuse(label + " is not a .npy array");
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) Refuse(label + " is encrypted");
  if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE) {
    Refuse(label + " is compressed by method " + std::to_string(stat.comp_method) +
           "; rlx reads members stored or deflated, as NumPy writes them");
  }
  if (stat.comp_size > archiveBytes) Refuse(label + " claims more compressed data than the archive holds");
  const bool possible = stat.comp_method == ZIP_CM_STORE
                            ? stat.size == stat.comp_size
                            : stat.size / kDeflateLargestRatio <= stat.comp_size + kDeflateSlack;
  if (!possible) Refuse(label + " claims a size that its compressed data cannot hold");
  Member member{index, name.substr(0, name.size() - 4), stat.size, std::nullopt};
  member.number = PositionalNumber(member.name);
  return member;
}

// The zip archives of other frameworks, told by their members' names before any member is
// taken for an array: TorchScript (torch.jit.save: code/... in its folder), a PyTorch checkpoint
// (torch.save: <folder>/data.pkl, which TorchScript holds too) and Keras (config.json).
void RefuseOtherFrameworks(zip_t* archive, zip_int64_t count) {
  std::optional<native::FileKind> kind;
  for (zip_int64_t index = 0; index < count; ++index) {
    const char* entry = zip_get_name(archive, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
    if (entry == nullptr) continue;
    const std::string_view name = entry;
    const size_t slash = name.find('/');
    const std::string_view inFolder = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
    if (name.starts_with("code/") || (slash != 0 && inFolder.starts_with("code/"))) throw native::NotANetworkFile(native::FileKind::TorchScript);
    if (slash != 0 && inFolder == "data.pkl") kind = native::FileKind::TorchCheckpoint;
    if (name == "config.json" && !kind) kind = native::FileKind::KerasArchive;
  }
  if (kind) throw native::NotANetworkFile(*kind);
}

std::vector<Member> CheckedMembers(zip_t* archive, uint64_t archiveBytes, Expansion expansion) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  RefuseOtherFrameworks(archive, count);
  std::vector<Member> members;
  uint64_t expanded = 0;
  for (zip_int64_t index = 0; index < count; ++index) {
    Member member = CheckedMember(archive, static_cast<zip_uint64_t>(index), archiveBytes);
    const uint64_t allowed = std::max(kExpansionAlwaysAllowed, kLargestExpansion * archiveBytes);
    if (expansion == Expansion::kBounded && member.size > allowed - expanded) {
      Refuse("the archive's members expand to more than " + std::to_string(kLargestExpansion) +
             " times its size: a zip bomb, not weights");
    }
    expanded += member.size;
    members.push_back(std::move(member));
  }
  return members;
}

void PutInNetworkOrder(std::vector<Member>& members) {
  // Two members without a number compare as equal, so the sort must be stable to keep their
  // archive order. For example arr_10, bias, arr_2 becomes arr_2, arr_10, bias.
  std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
    if (a.number && b.number) return *a.number < *b.number;
    return a.number.has_value() && !b.number.has_value();
  });
}

void ReadMembers(zip_source_t* source, uint64_t archiveBytes, bool endsWithItsDirectory, Expansion expansion,
                 const MemberReader& take) {
  const Archive archive = OpenArchive(source, endsWithItsDirectory);
  std::vector<Member> members = CheckedMembers(archive.get(), archiveBytes, expansion);
  PutInNetworkOrder(members);
  for (const Member& member : members) {
    MemberSource data(archive.get(), member.index, ArrayName(member.name));
    take(member.name, data, member.size);
  }
}

}  // namespace

native::RegularFile OpenNumpyFile(const std::filesystem::path& path) {
  try {
    return native::RegularFile(path.string());
  } catch (const native::NotARegularFile& refusal) {
    throw ReadFailure(refusal.error != 0 ? std::string("cannot be read: ") + refusal.what() : std::string(refusal.what()));
  }
}

void ReadNpzMembers(std::span<const std::byte> bytes, Expansion expansion, const MemberReader& take) {
  ZipErrorHolder holder;
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &holder.error);
  if (source == nullptr) Refuse(ArchiveFailureText(&holder.error));
  ReadMembers(source, bytes.size(), EndsWithItsDirectory(bytes), expansion, take);
}

void ReadNpzMembers(const std::filesystem::path& path, Expansion expansion, const MemberReader& take) {
  native::RegularFile opened = OpenNumpyFile(path);
  const uint64_t bytes = opened.size();
  std::array<std::byte, 22> tail{};
  const bool tailRead = bytes >= tail.size() &&
                        ::pread(opened.fd(), tail.data(), tail.size(), static_cast<off_t>(bytes - tail.size())) ==
                            static_cast<ssize_t>(tail.size());
  std::FILE* file = fdopen(opened.fd(), "rb");
  if (file == nullptr && errno == ENOMEM) throw std::bad_alloc();
  if (file == nullptr) Refuse(std::string("cannot be read: ") + std::strerror(errno));
  opened.Release();
  ZipErrorHolder holder;
  // A source made owns the file and closes it when freed.
  zip_source_t* source = zip_source_filep_create(file, 0, -1, &holder.error);
  if (source == nullptr) {
    std::fclose(file);
    Refuse(ArchiveFailureText(&holder.error));
  }
  ReadMembers(source, bytes, tailRead && EndsWithItsDirectory(tail), expansion, take);
}

template <typename Archive>
std::vector<NpyArray> ReadWeightArrays(const Archive& archive) {
  std::vector<NpyArray> arrays;
  ReadNpzMembers(archive, Expansion::kBounded, [&](const std::string& name, ByteSource& data, uint64_t size) {
    arrays.push_back(ReadNpyArray(data, size, name));
  });
  return arrays;
}

std::vector<NpyArray> ReadNpzArchive(std::span<const std::byte> bytes) { return ReadWeightArrays(bytes); }

std::vector<NpyArray> ReadNpzArchive(const std::filesystem::path& path) { return ReadWeightArrays(path); }

}  // namespace rlx::numpy
