#include "dataset/data_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

#include "dataset/columns.h"
#include "native/message_text.h"

namespace rlx::dataset {
namespace {

constexpr size_t kFirstBlock = size_t{1} << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kZipMagic = "PK\x03\x04";

[[noreturn]] void Refuse(const std::string& what) { throw DataFailure(what); }

bool EndsField(char c) { return c == ',' || c == '\n' || c == '\r'; }

// A field as it stands in the record.
struct Field {
  const char* begin = nullptr;  // its text, without the quotes (still with "" for a quote)
  const char* end = nullptr;
  const char* next = nullptr;  // where the record goes on: at ',', the line's end or the text's end
  bool escapes = false;        // holds "" inside quotes
  size_t newlines = 0;         // inside quotes
};

enum class Scan { kField, kIncomplete };

// The field at `p`. A quoted field must close and be followed by the field's end; an unquoted
// one runs to a comma or the line's end (a lone CR is part of it). `where` gives the field's place
// for a message, made only when one is needed.
template <typename Where>
Scan ScanField(const char* p, const char* end, bool final, Field& field, const Where& where) {
  if (p < end && *p == '"') {
    field.begin = ++p;
    for (;;) {
      const void* quote = std::memchr(p, '"', static_cast<size_t>(end - p));
      const char* q = quote ? static_cast<const char*>(quote) : end;
      for (const char* c = p; c < q; ++c) field.newlines += *c == '\n';
      if (q == end) {
        if (final) Refuse(where() + ": a quoted field that does not close");
        return Scan::kIncomplete;
      }
      if (q + 1 == end && !final) return Scan::kIncomplete;
      if (q + 1 < end && q[1] == '"') {
        field.escapes = true;
        p = q + 2;
        continue;
      }
      field.end = q;
      field.next = q + 1;
      break;
    }
    const char* n = field.next;
    if (n < end && *n != ',' && *n != '\n' && !(*n == '\r' && n + 1 < end && n[1] == '\n')) {
      if (*n == '\r' && n + 1 == end && !final) return Scan::kIncomplete;
      Refuse(where() + ": text after the closing quote of a quoted field");
    }
    return Scan::kField;
  }
  field.begin = p;
  for (;;) {
    while (p < end && !EndsField(*p)) ++p;
    if (p == end) {
      if (!final) return Scan::kIncomplete;
      break;
    }
    if (*p != '\r') break;
    if (p + 1 == end && !final) return Scan::kIncomplete;
    if (p + 1 < end && p[1] == '\n') break;
    ++p;
  }
  field.end = field.next = p;
  return Scan::kField;
}

std::string FieldText(const Field& field) {
  std::string text(field.begin, field.end);
  if (!field.escapes) return text;
  std::string unescaped;
  for (size_t k = 0; k < text.size(); ++k) {
    unescaped += text[k];
    if (text[k] == '"') ++k;
  }
  return unescaped;
}

// The number a used field holds, or why it holds none.
std::optional<double> FieldNumber(std::string_view text, std::string& why) {
  double value = 0;
  const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty()) {
    why = "an empty field";
  } else if (ptr != text.data() + text.size() || (error != std::errc() && error != std::errc::result_out_of_range)) {
    why = native::MessageQuote(text) + " is not a number";
  } else if (error == std::errc::result_out_of_range) {
    why = native::MessageQuote(text) + " is out of the range of a double";
  } else if (!std::isfinite(value)) {
    why = native::MessageQuote(text) + " is not a finite number";
  } else {
    return value;
  }
  return std::nullopt;
}

class CsvParser {
 public:
  explicit CsvParser(const Wanted& wanted) : wanted_(wanted) {}

  // Reads the whole records at the start of [begin, end), the rest of the data when `final`;
  // gives the bytes taken. What a record left unfinished wrote is undone.
  size_t Parse(const char* begin, const char* end, bool final) {
    const char* p = begin;
    if (!headerRead_) {
      if (!bomChecked_) {
        const std::string_view start(p, static_cast<size_t>(end - p));
        if (start.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(start) && !final) return 0;
        if (start.starts_with(kByteOrderMark)) p += kByteOrderMark.size();
        bomChecked_ = true;
      }
      const char* after = ReadHeader(p, end, final);
      if (after == nullptr) return static_cast<size_t>(p - begin);
      p = after;
    }
    while (p < end) {
      const char* after = ReadRecord(p, end, final);
      if (after == nullptr) break;
      p = after;
    }
    return static_cast<size_t>(p - begin);
  }

  Data Finish() {
    if (!headerRead_) Refuse("the data is empty: it has no header line");
    if (data_.rows == 0) Refuse("the data has a header but no records");
    return std::move(data_);
  }

  // A guess at the records still to come, from the bytes of those read so far.
  void Expect(size_t bytes) {
    if (data_.rows == 0 || recordBytes_ == 0) return;
    const size_t rows = data_.rows + bytes / (recordBytes_ / data_.rows) + 16;
    data_.values.reserve(rows * data_.inputs);
    for (Target& target : data_.targets) {
      if (target.numeric) target.numbers.reserve(rows);
    }
  }

 private:
  std::string Where(size_t line, size_t column) const {
    return "record " + std::to_string(data_.rows + 1) + " (line " + std::to_string(line) + "), " +
           ColumnLabel(header_, column);
  }

  // Skips the line's end at `p`; the record ends there.
  static const char* AfterLineEnd(const char* p, const char* end) {
    if (p == end) return p;
    return p + (*p == '\r' ? 2 : 1);
  }

  const char* ReadHeader(const char* p, const char* end, bool final) {
    if (p == end && final) return nullptr;  // Finish says the data is empty
    std::vector<std::string> names;
    size_t newlines = 0;
    for (;;) {
      Field field;
      const auto where = [&] { return "the header, column " + std::to_string(names.size() + 1); };
      if (ScanField(p, end, final, field, where) == Scan::kIncomplete) {
        return nullptr;
      }
      names.push_back(FieldText(field));
      newlines += field.newlines;
      p = field.next;
      if (p == end || *p != ',') break;
      ++p;
    }
    header_ = std::move(names);
    line_ += 1 + newlines;
    const ColumnPlan plan = PlanColumns(header_, wanted_);
    roles_ = plan.roles;
    data_.inputs = wanted_.inputs;
    data_.inputColumns = plan.inputColumns;
    data_.warnings = plan.warnings;
    data_.targets.resize(wanted_.targets.size());
    for (size_t t = 0; t < wanted_.targets.size(); ++t) data_.targets[t].column = wanted_.targets[t];
    headerRead_ = true;
    return AfterLineEnd(p, end);
  }

  void Undo(size_t values) {
    data_.values.resize(values);
    for (Target& target : data_.targets) {
      if (target.numeric && target.numbers.size() > data_.rows) target.numbers.pop_back();
      if (!target.numeric && target.labels.size() > data_.rows) target.labels.pop_back();
    }
  }

  void TakeTarget(Target& target, const Field& field, size_t line, size_t column) {
    if (data_.rows == 0) {
      // Class names, unless the first field reads as a number or as a missing one.
      const std::string_view text(field.begin, field.end);
      std::string why;
      target.numeric = !field.escapes && FieldNumber(text, why).has_value();
      if (!field.escapes && !target.numeric && (text == "NA" || !why.ends_with(" is not a number"))) {
        Refuse(Where(line, column) + ": " + why);
      }
    }
    if (!target.numeric) {
      if (field.begin == field.end) Refuse(Where(line, column) + ": an empty field");
      target.labels.push_back(FieldText(field));
      return;
    }
    std::string why;
    const auto number = field.escapes ? std::nullopt : FieldNumber(std::string_view(field.begin, field.end), why);
    if (!number)
      Refuse(Where(line, column) + ": " +
             (field.escapes ? native::MessageQuote(FieldText(field)) + " is not a number" : why));
    target.numbers.push_back(*number);
  }

  // One record from `p`; nullptr when it is not all there yet.
  const char* ReadRecord(const char* p, const char* end, bool final) {
    const char* start = p;
    const size_t valuesBefore = data_.values.size();
    data_.values.resize(valuesBefore + data_.inputs);
    double* row = data_.values.data() + valuesBefore;
    size_t line = line_, column = 0;
    if (header_.size() > 1 && (*p == '\n' || (*p == '\r' && p + 1 < end && p[1] == '\n'))) {
      Refuse("record " + std::to_string(data_.rows + 1) + " (line " + std::to_string(line_) + ") is an empty line");
    }
    for (;; ++column) {
      const ColumnRole role = column < roles_.size() ? roles_[column] : ColumnRole{};
      // The common case first: an unquoted number read where it stands.
      if (role.kind == ColumnRole::kInput && p < end && *p != '"') {
        const auto [ptr, error] = std::from_chars(p, end, row[role.index]);
        if (error == std::errc() && ptr < end &&
            (*ptr == ',' || *ptr == '\n' || (*ptr == '\r' && ptr + 1 < end && ptr[1] == '\n')) &&
            std::isfinite(row[role.index])) {
          p = ptr;
          if (*p == ',') {
            ++p;
            continue;
          }
          break;
        }
      }
      Field field;
      if (ScanField(p, end, final, field, [&] { return Where(line, column); }) == Scan::kIncomplete) {
        Undo(valuesBefore);
        return nullptr;
      }
      if (role.kind == ColumnRole::kInput) {
        std::string why;
        const auto number = field.escapes ? std::nullopt : FieldNumber(std::string_view(field.begin, field.end), why);
        if (!number)
          Refuse(Where(line, column) + ": " +
                 (field.escapes ? native::MessageQuote(FieldText(field)) + " is not a number" : why));
        row[role.index] = *number;
      } else if (role.kind == ColumnRole::kTarget) {
        TakeTarget(data_.targets[role.index], field, line, column);
      }
      line += field.newlines;
      p = field.next;
      if (p == end || *p != ',') break;
      ++p;
    }
    if (column + 1 != header_.size()) {
      Refuse("record " + std::to_string(data_.rows + 1) + " (line " + std::to_string(line_) + ") has " +
             std::to_string(column + 1) + (column == 0 ? " field" : " fields") + ", the header " +
             std::to_string(header_.size()));
    }
    p = AfterLineEnd(p, end);
    ++data_.rows;
    line_ = line + 1;
    recordBytes_ += static_cast<size_t>(p - start);
    return p;
  }

  const Wanted& wanted_;
  Data data_;
  std::vector<std::string> header_;
  std::vector<ColumnRole> roles_;
  bool bomChecked_ = false, headerRead_ = false;
  size_t line_ = 1;
  size_t recordBytes_ = 0;
};

// Reads what `descriptor` still holds into `buffer` after its first `held` bytes, growing it;
// gives the bytes held.
size_t ReadRest(int descriptor, std::vector<char>& buffer, size_t held) {
  for (;;) {
    if (held == buffer.size()) buffer.resize(buffer.size() * 2);
    const ssize_t count = ::read(descriptor, buffer.data() + held, buffer.size() - held);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) Refuse(std::string("cannot be read: ") + std::strerror(errno));
    if (count == 0) return held;
    held += static_cast<size_t>(count);
  }
}

// Fills the buffer from `held` on; false at the descriptor's end.
bool Fill(int descriptor, std::vector<char>& buffer, size_t& held) {
  while (held < buffer.size()) {
    const ssize_t count = ::read(descriptor, buffer.data() + held, buffer.size() - held);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) Refuse(std::string("cannot be read: ") + std::strerror(errno));
    if (count == 0) return false;
    held += static_cast<size_t>(count);
  }
  return true;
}

Data ReadArchive(const std::string& path, std::span<const std::byte> bytes, const Wanted& wanted,
                 const ArchiveReader& archives) {
  if (!archives) Refuse("an .npz archive, and no reader of archives was given");
  native::DataArraysReading reading = archives(path, bytes);
  if (!reading.read) Refuse(reading.failure);
  return DataFromArrays(std::move(reading.arrays), wanted);
}

// Parses the CSV in `buffer`, its first `held` bytes read, refilling it through `fill` (which
// gives false at the end) while `more`; `expectedBytes`, when known, is what is still to come.
template <typename Fill>
Data ParseCsv(std::vector<char>& buffer, size_t held, bool more, size_t expectedBytes, const Wanted& wanted,
              Fill fill) {
  CsvParser parser(wanted);
  size_t taken = 0;
  bool expected = false;
  for (;;) {
    const size_t used = parser.Parse(buffer.data(), buffer.data() + held, !more);
    taken += used;
    if (!more) break;
    if (!expected && expectedBytes > taken) {
      parser.Expect(expectedBytes - taken);
      expected = true;
    }
    std::memmove(buffer.data(), buffer.data() + used, held - used);
    held -= used;
    if (held == buffer.size()) buffer.resize(buffer.size() * 2);  // a record longer than the buffer
    more = fill(held);
  }
  return parser.Finish();
}

Data ReadDescriptor(int descriptor, const std::string& path, const Wanted& wanted, const ArchiveReader& archives) {
  std::vector<char> buffer(kFirstBlock);
  size_t held = 0;
  const bool more = Fill(descriptor, buffer, held);
  if (std::string_view(buffer.data(), held).starts_with(kZipMagic)) {
    if (!path.empty()) return ReadArchive(path, {}, wanted, archives);
    held = ReadRest(descriptor, buffer, held);
    return ReadArchive("", std::as_bytes(std::span(buffer.data(), held)), wanted, archives);
  }
  struct stat status {};
  const size_t fileBytes =
      ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) ? static_cast<size_t>(status.st_size) : 0;
  return ParseCsv(buffer, held, more, fileBytes, wanted, [&](size_t& into) { return Fill(descriptor, buffer, into); });
}

template <typename Read>
Data Guarded(Read read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    throw DataFailure("not enough memory for the data");
  } catch (const std::length_error&) {
    throw DataFailure("not enough memory for the data");
  }
}

}  // namespace

Data ReadCsvText(std::string_view text, const Wanted& wanted) {
  return Guarded([&] {
    CsvParser parser(wanted);
    parser.Parse(text.data(), text.data() + text.size(), true);
    return parser.Finish();
  });
}

Data ReadCsvInBlocks(std::string_view text, const Wanted& wanted, size_t block) {
  return Guarded([&] {
    std::vector<char> buffer(std::max<size_t>(block, 1));
    size_t at = 0;
    const auto fill = [&](size_t& held) {
      const size_t count = std::min(buffer.size() - held, text.size() - at);
      std::memcpy(buffer.data() + held, text.data() + at, count);
      held += count;
      at += count;
      return at < text.size();
    };
    size_t held = 0;
    const bool more = fill(held);
    return ParseCsv(buffer, held, more, text.size(), wanted, fill);
  });
}

Data ReadDataFrom(int descriptor, const Wanted& wanted, const ArchiveReader& archives) {
  return Guarded([&] { return ReadDescriptor(descriptor, "", wanted, archives); });
}

Data ReadData(const std::string& file, const Wanted& wanted, const ArchiveReader& archives) {
  if (file == "-") return ReadDataFrom(STDIN_FILENO, wanted, archives);
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) Refuse(std::string("cannot be opened: ") + std::strerror(errno));
  struct Closer {
    int descriptor;
    ~Closer() { ::close(descriptor); }
  } closer{descriptor};
  return Guarded([&] { return ReadDescriptor(descriptor, file, wanted, archives); });
}

}  // namespace rlx::dataset
