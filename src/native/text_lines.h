#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rlx::native {

// What may stand before the first line of a text written as UTF-8; it is no part of the text.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where the bytes of a text come from, one block at a time.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to buffer.size() bytes into buffer; 0 at the end. Throws ReadFailure when reading fails.
  virtual size_t Read(std::span<char> buffer) = 0;
  // How many bytes are left to read, when the source knows (a regular file), else nullopt.
  virtual std::optional<size_t> Remaining() const { return std::nullopt; }
};

// A file by its path: a regular file, a FIFO, a device. Throws ReadFailure with the system's
// reason when it cannot be opened.
class FileSource : public ByteSource {
 public:
  explicit FileSource(const std::string& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  size_t Read(std::span<char> buffer) override;
  std::optional<size_t> Remaining() const override;
  // Up to buffer.size() bytes from `offset`, as many as the file holds there; where Read goes on
  // is left as it was. Throws ReadFailure when reading fails.
  size_t ReadAt(uint64_t offset, std::span<char> buffer);

 private:
  int descriptor_ = -1;
  std::optional<size_t> remaining_;
};

// A text already in memory (tests, fuzz targets).
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view text) : text_(text) {}
  size_t Read(std::span<char> buffer) override;
  std::optional<size_t> Remaining() const override { return text_.size(); }

 private:
  std::string_view text_;
};

// The lines of a text as the native reader takes them: the program's rules (a CR ends a line
// and a LF right after it is dropped; NULs are dropped; a Ctrl-Z, or the physical end, ends the
// last line and the text for good), except that a LF alone also ends a line, and that a line may
// be of any length. The text is read in blocks (no larger than a text of known size needs); only
// a line that spans blocks is copied.
class TextLines {
 public:
  explicit TextLines(ByteSource& source, size_t blockSize = size_t{1} << 18);
  // The next line, valid until the next call; nullopt once the text has ended.
  std::optional<std::string_view> Next();
  // The number of the line Next gave last, from 1.
  size_t number() const { return number_; }
  // Whether that line ended with a LF alone, which the program does not take as a line end.
  bool endedByLf() const { return endedByLf_; }
  // The blanks in that line, counted as it was found.
  size_t blanks() const { return blanks_; }
  std::optional<size_t> RemainingBytes() const;

 private:
  bool Refill();
  std::string_view Finish(size_t begin, size_t end, bool copied);

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;  // not cleared first: only what was read is looked at
  size_t bufferSize_;
  size_t position_ = 0, filled_ = 0;
  bool physicalEnd_ = false;
  std::string line_;  // a line that spans blocks or held NULs
  size_t number_ = 0;
  bool endedByLf_ = false;
  size_t blanks_ = 0;
};

}  // namespace rlx::native
