#include "native/weight_text_warning.h"

#include <charconv>
#include <new>

#include "native/weight_text.h"

namespace rlx::native {
namespace {

std::string Shortest(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string OtherReadingWarning(const WeightTextNotes::OtherReading& other) {
  const std::string program = other.program ? Shortest(*other.program) : "a number beyond its range";
  return "line " + std::to_string(other.line) + ", column " + std::to_string(other.column) +
         ": the weights are not in seven-character columns; the program reads weight " +
         std::to_string(other.weight) + " of this line as " + program + ", not " + Shortest(other.native);
}

}  // namespace

std::optional<std::string> WeightTextWarning(ByteSource& source) {
  WeightTextNotes notes;
  try {
    ReadWeightText(source, {.threads = 0, .compareWithColumns = true}, &notes);
  } catch (const NotEnoughMemory&) {
    throw std::bad_alloc();
  } catch (const ReadFailure& failure) {
    return failure.what();
  }
  if (notes.byteOrderMark) {
    return "line 1, column 1: the file begins with a byte-order mark, which the program reads as preamble text";
  }
  if (notes.firstLfLine != 0) {
    return "line " + std::to_string(notes.firstLfLine) +
           " ends with a LF alone; the program takes only CR as a line end and reads such lines as one";
  }
  if (notes.otherReading) return OtherReadingWarning(*notes.otherReading);
  return std::nullopt;
}

std::optional<std::string> WeightTextWarningFile(const std::string& path) {
  try {
    FileSource source(path);
    return WeightTextWarning(source);
  } catch (const NotEnoughMemory&) {
    throw std::bad_alloc();
  } catch (const ReadFailure& failure) {
    return failure.what();
  }
}

}  // namespace rlx::native
