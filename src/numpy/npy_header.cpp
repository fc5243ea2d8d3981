#include "numpy/npy_header.h"

#include <cctype>
#include <limits>
#include <optional>

#include "native/network.h"
#include "native/message_text.h"

namespace rlx::numpy {
namespace {

using native::ReadFailure;

class HeaderParser {
 public:
  explicit HeaderParser(std::string_view text) : text_(text) {}

  NpyHeader Parse() {
    SkipBlanks();
    Expect('{', "the header does not begin with '{'");
    SkipBlanks();
    // This test also lets a '}' follow a comma, which is how the trailing comma is taken. At the
    // end of the text ParseEntry fails, so the loop cannot run on.
    while (!Take('}')) {
      ParseEntry();
      SkipBlanks();
      if (Take('}')) break;
      Expect(',', "expected ',' or '}' after a value");
      SkipBlanks();
    }
    SkipBlanks();
    if (at_ != text_.size()) Fail("text after the closing '}'");
    // Names the first missing key in the order descr, fortran_order, shape; '{}' therefore reports
    // 'descr'.
    if (!descr_ || !fortranOrder_ || !shape_) {
      Fail(std::string("the key '") + (!descr_ ? "descr" : !fortranOrder_ ? "fortran_order" : "shape") +
           "' is missing");
    }
    return NpyHeader{*descr_, *fortranOrder_, *shape_};
  }

 private:
  void ParseEntry() {
    const size_t keyAt = at_;
    const std::string key = ParseString("expected a quoted key or '}'");
    SkipBlanks();
    Expect(':', "expected ':' after a key");
    SkipBlanks();
    if (key == "descr") {
      Once(descr_.has_value(), key, keyAt);
      if (Peek() == '[') Fail("'descr' is a list of fields (a structured array)");
      descr_ = ParseString("'descr' is not a string");
    } else if (key == "fortran_order") {
      Once(fortranOrder_.has_value(), key, keyAt);
      fortranOrder_ = ParseBoolean();
    } else if (key == "shape") {
      Once(shape_.has_value(), key, keyAt);
      shape_ = ParseShape();
    } else {
      at_ = keyAt;
      Fail("unknown key " + native::MessageQuote(key, '\''));
    }
  }

  void Once(bool seen, const std::string& key, size_t keyAt) {
    if (!seen) return;
    at_ = keyAt;
    Fail("the key '" + key + "' is given twice");
  }

  // A string without escapes: a backslash, or the end of a line, inside one is refused.
  std::string ParseString(const char* notAString) {
    const char quote = Peek();
    if (quote != '\'' && quote != '"') Fail(notAString);
    ++at_;
    const size_t begin = at_;
    while (at_ < text_.size() && text_[at_] != quote) {
      if (text_[at_] == '\\' || text_[at_] == '\n' || text_[at_] == '\r') Fail("a string holds an escape or a line end");
      ++at_;
    }
    if (at_ == text_.size()) Fail("a string is not closed");
    // The length uses at_ before the increment, which then steps over the closing quote.
    return std::string(text_.substr(begin, at_++ - begin));
  }

  bool ParseBoolean() {
    if (TakeWord("True")) return true;
    if (TakeWord("False")) return false;
    Fail("'fortran_order' is neither True nor False");
  }

  // A tuple: "()", "(3,)", "(2, 3)" or "(2, 3,)"; "(3)" is a number, not a tuple.
  std::vector<uint64_t> ParseShape() {
    Expect('(', "'shape' is not a tuple");
    std::vector<uint64_t> shape;
    bool trailingComma = false;
    SkipBlanks();
    while (!Take(')')) {
      shape.push_back(ParseDimension());
      SkipBlanks();
      trailingComma = Take(',');
      SkipBlanks();
      // Without this, '(2 3)' would go round the loop again and pass as two dimensions.
      if (!trailingComma && Peek() != ')') Fail("expected ',' or ')' in 'shape'");
    }
    if (shape.size() == 1 && !trailingComma) Fail("'shape' is a number in parentheses, not a tuple");
    return shape;
  }

  // A decimal integer as Python writes one: no sign, no leading zero, no digit separators.
  uint64_t ParseDimension() {
    const size_t begin = at_;
    uint64_t value = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      const auto digit = static_cast<uint64_t>(text_[at_] - '0');
      // Tests before multiplying, so value does not wrap. After 1844674407370955161 a digit 5
      // gives exactly the largest 64-bit number, while for 6 the limit falls to
      // 1844674407370955160 and the dimension is refused.
      if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) Fail("a dimension is too large");
      value = value * 10 + digit;
      ++at_;
    }
    if (at_ == begin) Fail("a dimension is not a decimal integer");
    if (text_[begin] == '0' && at_ - begin > 1) {
      at_ = begin;
      Fail("a dimension has a leading zero");
    }
    return value;
  }

  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
  }

  // The '\0' at the end matches none of the characters callers look for, so a text cut short fails
  // as a wrong character does.
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  bool Take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  // A word ends where no letter, digit or underscore follows: "Truely" is no True.
  bool TakeWord(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    // The end of the text counts as a blank, so a word may be the last thing in it.
    const char next = at_ + word.size() < text_.size() ? text_[at_ + word.size()] : ' ';
    if (std::isalnum(static_cast<unsigned char>(next)) || next == '_') return false;
    at_ += word.size();
    return true;
  }

  void Expect(char c, const char* otherwise) {
    if (!Take(c)) Fail(otherwise);
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw ReadFailure(what + ", at byte " + std::to_string(at_) + " of the header");
  }

  std::string_view text_;
  size_t at_ = 0;
  std::optional<std::string> descr_;
  std::optional<bool> fortranOrder_;
  std::optional<std::vector<uint64_t>> shape_;
};

}  // namespace

NpyHeader ParseNpyHeader(std::string_view text) { return HeaderParser(text).Parse(); }

std::string ShapeText(const std::vector<uint64_t>& shape) {
  std::string text = "(";
  for (size_t k = 0; k < shape.size(); ++k) {
    if (k > 0) text += ", ";
    text += std::to_string(shape[k]);
  }
  // One dimension needs the comma, or ParseShape would refuse the result as a number in
  // parentheses.
  return text + (shape.size() == 1 ? ",)" : ")");
}

std::string NpyHeaderText(const NpyHeader& header) {
  // ParseString takes no escapes, so a descr with a single quote in it is put in double quotes
  // instead.
  const char quote = header.descr.find('\'') == std::string::npos ? '\'' : '"';
  return "{'descr': " + (quote + header.descr + quote) + ", 'fortran_order': " + (header.fortranOrder ? "True" : "False") +
         ", 'shape': " + ShapeText(header.shape) + ", }";
}

}  // namespace rlx::numpy
