#include "native/names_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "native/message_text.h"
#include "native/utf8.h"

namespace rlx::native {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Walks the text record by record, counting the lines for the messages.
class RecordReader {
 public:
  explicit RecordReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return position_ >= text_.size(); }
  size_t position() const { return position_; }
  // Where the first control character of a name begins, if any name holds one.
  std::optional<size_t> firstControl() const { return firstControl_; }

  std::vector<std::string> Next() {
    std::vector<std::string> fields(1);
    while (true) {
      if (Peek() == '"') ReadQuoted(fields.back());
      ReadUnquoted(fields.back());
      if (Peek() != ',') break;
      ++position_;
      fields.emplace_back();
    }
    EndLine();
    for (std::string& field : fields) field.erase(field.find_last_not_of(' ') + 1);
    return fields;
  }

 private:
  int Peek(size_t ahead = 0) const {
    return position_ + ahead < text_.size() ? static_cast<uint8_t>(text_[position_ + ahead]) : -1;
  }
  bool AtLineEnd() const { return Peek() == '\n' || (Peek() == '\r' && Peek(1) == '\n'); }

  void ReadQuoted(std::string& field) {
    const int openedOn = line_;
    ++position_;
    while (true) {
      if (AtEnd()) {
        throw ReadFailure("the quoted name that opens on line " + std::to_string(openedOn) + " is never closed");
      }
      const char c = text_[position_++];
      if (c == '"' && Peek() != '"') return;
      if (c == '"') ++position_;  // a doubled quote stands for one
      if (c == '\n') ++line_;
      NoteControl(position_ - 1);
      field += c;
    }
  }

  void ReadUnquoted(std::string& field) {
    while (!AtEnd() && Peek() != ',' && !AtLineEnd()) {
      NoteControl(position_);
      field += text_[position_++];
    }
  }

  void EndLine() {
    if (Peek() == '\r') ++position_;
    if (Peek() == '\n') {
      ++position_;
      ++line_;
    }
  }

  // C0, DEL and C1 (U+0080 to U+009F, C2h 80h to C2h 9Fh in UTF-8), the line ends included.
  void NoteControl(size_t at) {
    if (firstControl_) return;
    const int byte = static_cast<uint8_t>(text_[at]);
    const int next = at + 1 < text_.size() ? static_cast<uint8_t>(text_[at + 1]) : -1;
    if (byte < 0x20 || byte == 0x7F || (byte == 0xC2 && next >= 0x80 && next <= 0x9F)) firstControl_ = at;
  }

  std::string_view text_;
  size_t position_ = 0;
  int line_ = 1;
  std::optional<size_t> firstControl_;
};

// "line L, byte B" of the byte at `position`, both counted from 1.
std::string Where(std::string_view text, size_t position) {
  const std::string_view before = text.substr(0, position);
  const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
  const size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  return "line " + std::to_string(line) + ", byte " + std::to_string(position - lineStart + 1);
}

// The text read must be UTF-8 and its names free of control characters, which no terminal,
// picture or definition file could show as a name: whichever fault comes first is named.
void RefuseWhatNoNameHolds(std::string_view text, std::optional<size_t> control) {
  const std::optional<size_t> bad = FirstIllFormedByte(text);
  if (bad && (!control || *bad < *control)) throw ReadFailure("not UTF-8 text: " + Where(text, *bad));
  if (!control) return;
  const size_t length = static_cast<uint8_t>(text[*control]) == 0xC2 ? 2 : 1;
  throw ReadFailure("a name holds the control character " + MessageText(text.substr(*control, length)) + ": " +
                    Where(text, *control));
}

std::string Counted(size_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string HostFailureText(host::FileError error) {
  switch (error) {
    case host::FileError::NotFound: return "it is gone";
    case host::FileError::NotPermitted: return "permission denied";
    case host::FileError::ReadFailed: return "the device failed while reading";
    case host::FileError::NoDescriptors: return "no file descriptor left";
    default: return "it cannot be read";
  }
}

std::string ReadWhole(host::FileSystem& directory, const std::string& hostName) {
  std::unique_ptr<host::HostFile> file;
  host::FileError error = directory.OpenRead(hostName, file);
  std::string contents;
  std::array<uint8_t, 65'536> block;
  size_t got = 0;
  while (error == host::FileError::None && (error = file->Read(block, got)) == host::FileError::None && got > 0) {
    contents.append(reinterpret_cast<const char*>(block.data()), got);
  }
  if (error != host::FileError::None) throw ReadFailure(HostFailureText(error));
  return contents;
}

}  // namespace

NamesFile ParseNamesFile(std::string_view contents) {
  if (contents.starts_with(kByteOrderMark)) contents.remove_prefix(kByteOrderMark.size());
  RecordReader reader(contents);
  NamesFile names;
  if (!reader.AtEnd()) names.inputNames = reader.Next();
  if (!reader.AtEnd()) {
    names.outputNames = reader.Next();
    names.hasOutputRecord = true;
  }
  RefuseWhatNoNameHolds(contents.substr(0, reader.position()), reader.firstControl());  // what follows is never read
  return names;
}

void ApplyNames(const NamesFile& names, Network& network) {
  const size_t inputs = network.sizes.empty() ? 0 : network.sizes.front();
  const size_t outputs = network.sizes.empty() ? 0 : network.sizes.back();
  if (names.hasOutputRecord && names.inputNames.size() == inputs && names.outputNames.size() == outputs) {
    network.inputNames = names.inputNames;
    network.outputNames = names.outputNames;
    return;
  }
  const std::string held = names.hasOutputRecord
                               ? Counted(names.inputNames.size(), "input name") + " and " +
                                     Counted(names.outputNames.size(), "output name")
                               : Counted(names.inputNames.size(), "input name") +
                                     " and no second line of output names";
  throw ReadFailure(held + " for a network of " + Counted(inputs, "input") + " and " + Counted(outputs, "output"));
}

std::optional<std::string> NamesFileName(std::string_view networkHostName) {
  const size_t point = networkHostName.rfind('.');
  const std::string_view base = networkHostName.substr(0, point);
  if (base.find_first_not_of('.') == std::string_view::npos) return std::nullopt;
  return std::string(base) + ".names";
}

namespace {

// That very name, else the first in byte order.
std::optional<std::string> Chosen(const std::vector<std::string_view>& sameIgnoringCase, std::string_view wanted) {
  std::optional<std::string> found;
  for (const std::string_view name : sameIgnoringCase) {
    if (name == wanted) return std::string(wanted);
    if (!found || name < *found) found = std::string(name);
  }
  return found;
}

bool TakeNamesFile(host::FileSystem& directory, const std::string& namesFile, Network& network) {
  try {
    ApplyNames(ParseNamesFile(ReadWhole(directory, namesFile)), network);
  } catch (const ReadFailure& failure) {
    throw ReadFailure("names file " + MessageFileName(namesFile) + ": " + failure.what());
  }
  return true;
}

}  // namespace

std::optional<std::string> FindNamesFile(host::FileSystem& directory, std::string_view networkHostName) {
  const std::optional<std::string> wanted = NamesFileName(networkHostName);
  if (!wanted) return std::nullopt;
  host::DirectoryListing listing;
  if (directory.List(listing) != host::FileError::None) return std::nullopt;
  const std::string wantedLower = LowerAscii(*wanted);
  std::vector<std::string_view> sameIgnoringCase;
  for (size_t index = 0; index < listing.size(); ++index) {
    const std::string_view name = listing.Name(index);
    if (!listing.IsDirectory(index) && LowerAscii(name) == wantedLower) sameIgnoringCase.push_back(name);
  }
  return Chosen(sameIgnoringCase, *wanted);
}

bool TakeNamesFileBeside(host::FileSystem& directory, std::string_view networkHostName, Network& network) {
  const std::optional<std::string> namesFile = FindNamesFile(directory, networkHostName);
  return namesFile && TakeNamesFile(directory, *namesFile, network);
}

bool TakeNamesFileAmong(host::FileSystem& directory, const std::vector<std::string_view>& sameIgnoringCase,
                        std::string_view wanted, Network& network) {
  const std::optional<std::string> namesFile = Chosen(sameIgnoringCase, wanted);
  return namesFile && TakeNamesFile(directory, *namesFile, network);
}

}  // namespace rlx::native
