#include "native/text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "native/network.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rlx::native {
namespace {

constexpr char kNul = 0, kLf = 10, kCr = 13, kCtrlZ = 26;

bool Matters(char byte) { return byte == kCr || byte == kLf || byte == kNul || byte == kCtrlZ; }

#if defined(__SSE2__)
constexpr unsigned char kOnesThenZeros[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The first CR, LF, NUL or Ctrl-Z in bytes[begin, end), or end, sixteen bytes at a time; the
// blanks before it are added to `blanks` on the way, so that a line is looked at once.
size_t FindMatter(const char* bytes, size_t begin, size_t end, size_t& blanks) {
  const __m128i cr = _mm_set1_epi8(kCr), lf = _mm_set1_epi8(kLf), ctrlZ = _mm_set1_epi8(kCtrlZ);
  const __m128i blank = _mm_set1_epi8(' '), nul = _mm_setzero_si128();
  // Each byte of `lanes` counts the blanks at its place in the chunks, summed before it can wrap.
  constexpr size_t kMostChunks = 255;
  __m128i lanes = _mm_setzero_si128();
  size_t chunks = 0;
  const auto addLanes = [&] {
    const __m128i sums = _mm_sad_epu8(lanes, nul);
    blanks += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
    lanes = _mm_setzero_si128();
    chunks = 0;
  };
  size_t k = begin;
  for (; k + 16 <= end; k += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)),
                                      _mm_or_si128(_mm_cmpeq_epi8(chunk, nul), _mm_cmpeq_epi8(chunk, ctrlZ)));
    const __m128i blanksHere = _mm_cmpeq_epi8(chunk, blank);
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0) {
      const auto at = static_cast<size_t>(std::countr_zero(mask));
      // All ones in the bytes before the hit.
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kOnesThenZeros + 16 - at));
      lanes = _mm_sub_epi8(lanes, _mm_and_si128(blanksHere, before));
      addLanes();
      return k + at;
    }
    lanes = _mm_sub_epi8(lanes, blanksHere);  // a match is -1
    if (++chunks == kMostChunks) addLanes();
  }
  addLanes();
  for (; k < end; ++k) {
    if (Matters(bytes[k])) return k;
    blanks += bytes[k] == ' ' ? 1 : 0;
  }
  return end;
}
#else
// Whether any of the eight bytes of word lies below 27, where the bytes that matter are.
bool AnyLowByte(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101'0101'0101'0101, kHighBits = 0x8080'8080'8080'8080;
  return ((word - kOnes * (kCtrlZ + 1)) & ~word & kHighBits) != 0;
}

// A 1 in the byte of each blank of word.
uint64_t BlankBytes(uint64_t word) {
  constexpr uint64_t kBlanks = 0x2020'2020'2020'2020, kLow = 0x7F7F'7F7F'7F7F'7F7F;
  const uint64_t other = word ^ kBlanks;  // a zero byte for each blank
  return ~(((other & kLow) + kLow) | other | kLow) >> 7;
}

// The first CR, LF, NUL or Ctrl-Z in bytes[begin, end), or end, with the blanks before it added
// to `blanks`. Text holds few bytes below 27, so eight bytes at a time are tested for one and
// only a hit is looked at closely.
size_t FindMatter(const char* bytes, size_t begin, size_t end, size_t& blanks) {
  size_t k = begin;
  for (;;) {
    for (; k + 8 <= end; k += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + k, sizeof word);
      if (AnyLowByte(word)) break;
      blanks += static_cast<size_t>((BlankBytes(word) * 0x0101'0101'0101'0101) >> 56);  // the sum of its bytes
    }
    for (const size_t stop = std::min(k + 8, end); k < stop; ++k) {
      if (Matters(bytes[k])) return k;
      blanks += bytes[k] == ' ' ? 1 : 0;
    }
    if (k == end) return end;
  }
}
#endif

}  // namespace

// Only a regular file: looked at before the open, so that a FIFO or a device is never opened,
// opened so that one swapped in meanwhile neither blocks nor becomes the terminal, and looked at
// again once open.
FileSource::FileSource(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) throw ReadFailure(std::strerror(errno));
  if (S_ISDIR(status.st_mode)) throw ReadFailure(std::strerror(EISDIR));  // as reading one has always said
  if (!S_ISREG(status.st_mode)) throw ReadFailure("not a regular file");
  descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor_ < 0) throw ReadFailure(std::strerror(errno));
  if (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor_);
    descriptor_ = -1;
    throw ReadFailure("not a regular file");
  }
  remaining_ = static_cast<size_t>(status.st_size);
}

FileSource::~FileSource() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

size_t FileSource::Read(std::span<char> buffer) {
  for (;;) {
    const ssize_t got = ::read(descriptor_, buffer.data(), buffer.size());
    if (got >= 0) {
      if (remaining_) *remaining_ -= std::min(*remaining_, static_cast<size_t>(got));
      return static_cast<size_t>(got);
    }
    if (errno != EINTR) throw ReadFailure(std::strerror(errno));
  }
}

std::optional<size_t> FileSource::Remaining() const { return remaining_; }

size_t FileSource::ReadAt(uint64_t offset, std::span<char> buffer) {
  size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t got = ::pread(descriptor_, buffer.data() + filled, buffer.size() - filled, static_cast<off_t>(offset + filled));
    if (got == 0) break;
    if (got > 0) {
      filled += static_cast<size_t>(got);
    } else if (errno != EINTR) {
      throw ReadFailure(std::strerror(errno));
    }
  }
  return filled;
}

size_t MemorySource::Read(std::span<char> buffer) {
  const size_t count = std::min(buffer.size(), text_.size());
  std::memcpy(buffer.data(), text_.data(), count);
  text_.remove_prefix(count);
  return count;
}

// A small file, as most are, takes a small block: many files are read one after another.
TextLines::TextLines(ByteSource& source, size_t blockSize)
    : source_(source), bufferSize_(std::max<size_t>(std::min(blockSize, source.Remaining().value_or(blockSize) + 1), 1)) {
  buffer_ = std::make_unique_for_overwrite<char[]>(bufferSize_);
}

bool TextLines::Refill() {
  if (physicalEnd_) return false;
  position_ = 0;
  filled_ = source_.Read(std::span(buffer_.get(), bufferSize_));
  physicalEnd_ = filled_ == 0;
  return !physicalEnd_;
}

std::optional<size_t> TextLines::RemainingBytes() const {
  const std::optional<size_t> unread = source_.Remaining();
  if (!unread) return std::nullopt;
  return *unread + (filled_ - position_);
}

std::string_view TextLines::Finish(size_t begin, size_t end, bool copied) {
  ++number_;
  if (!copied) return {buffer_.get() + begin, end - begin};
  line_.append(buffer_.get() + begin, end - begin);
  return line_;
}

// A Ctrl-Z is never taken, so it meets every later call as the end.
std::optional<std::string_view> TextLines::Next() {
  if (position_ == filled_ && !Refill()) return std::nullopt;
  if (buffer_[position_] == kCtrlZ) return std::nullopt;
  line_.clear();
  endedByLf_ = false;
  blanks_ = 0;
  bool copied = false;  // the line so far is in line_, not in the buffer
  size_t begin = position_;
  for (;;) {
    const size_t at = FindMatter(buffer_.get(), position_, filled_, blanks_);
    if (at == filled_) {
      line_.append(buffer_.get() + begin, filled_ - begin);
      copied = true;
      if (!Refill()) return Finish(0, 0, true);
      begin = position_;
      continue;
    }
    const char byte = buffer_[at];
    if (byte == kNul) {
      line_.append(buffer_.get() + begin, at - begin);
      copied = true;
      begin = position_ = at + 1;
      continue;
    }
    if (byte == kCtrlZ) {
      position_ = at;
      return Finish(begin, at, copied);
    }
    position_ = at + 1;
    endedByLf_ = byte == kLf;
    if (byte == kLf || position_ < filled_) {
      const std::string_view line = Finish(begin, at, copied);
      if (byte == kCr && buffer_[position_] == kLf) ++position_;
      return line;
    }
    // A CR at the block's end: the byte after it is in the next block.
    line_.append(buffer_.get() + begin, at - begin);
    if (Refill() && buffer_[position_] == kLf) ++position_;
    return Finish(0, 0, true);
  }
}

}  // namespace rlx::native
