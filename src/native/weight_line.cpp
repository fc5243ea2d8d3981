#include "native/weight_line.h"

#include <atomic>
#include <cstdint>

#include "arithmetic/number_reader.h"
#include "native/message_text.h"

namespace rlx::native {
namespace {

// Lines of more columns than this have them read in pieces of this many.
constexpr size_t kPieceColumns = 8192;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool AllBlank(std::string_view text) { return Trimmed(text).empty(); }

// The usual weight, a sign and at most 19 digits around a point, whose digits make an integer
// below 2^53: that integer and the power of ten are exact doubles, so their quotient is the
// nearest double to the number, as the full reader gives it.
std::optional<double> QuickValue(std::string_view token) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  size_t k = 0;
  const bool negative = !token.empty() && token[0] == '-';
  if (!token.empty() && (token[0] == '-' || token[0] == '+')) k = 1;
  uint64_t digits = 0;
  size_t digitCount = 0, decimals = 0;
  bool point = false;
  for (; k < token.size(); ++k) {
    const char c = token[k];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9' && digitCount < 19) {
      digits = digits * 10 + static_cast<uint64_t>(c - '0');
      ++digitCount;
      if (point) ++decimals;
    } else {
      return std::nullopt;
    }
  }
  if (digitCount == 0 || digits > (uint64_t{1} << 53)) return std::nullopt;
  if (digits == 0) return 0.0;  // the reader gives -0 as 0
  const double value = static_cast<double>(digits) / kPowers[decimals];
  return negative ? -value : value;
}

enum class TokenStatus { kNumber, kNotNumber, kOutOfRange };

TokenStatus TokenValue(std::string_view token, double& value) {
  if (const std::optional<double> quick = QuickValue(token)) {
    value = *quick;
    return TokenStatus::kNumber;
  }
  if (!IsOneNumber(token)) return TokenStatus::kNotNumber;
  try {
    value = arithmetic::ReadNumber(token);
    return TokenStatus::kNumber;
  } catch (const arithmetic::NumberOverflow&) {
    return TokenStatus::kOutOfRange;
  }
}

// The usual column read in one pass: blanks, a sign, at most 15 digits around a point, blanks;
// the digits as an integer divided by a power of ten, as QuickValue does. False for any other
// column, which then takes the full way.
bool QuickColumn(std::string_view field, double& weight) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
  size_t k = 0;
  while (k < field.size() && field[k] == ' ') ++k;
  const bool negative = k < field.size() && field[k] == '-';
  if (negative) ++k;
  uint64_t digits = 0;
  size_t digitCount = 0, point = std::string_view::npos;
  for (; k < field.size(); ++k) {
    const char c = field[k];
    if (c >= '0' && c <= '9') {
      digits = digits * 10 + static_cast<uint64_t>(c - '0');
      ++digitCount;
    } else if (c == '.' && point == std::string_view::npos) {
      point = k;
    } else {
      break;
    }
  }
  const size_t end = k;
  while (k < field.size() && field[k] == ' ') ++k;
  if (k != field.size() || digitCount == 0) return false;
  if (digits == 0) {
    weight = 0.0;  // the reader gives -0 as 0
    return true;
  }
  const double value = static_cast<double>(digits) / kPowers[point == std::string_view::npos ? 0 : end - point - 1];
  weight = negative ? -value : value;
  return true;
}

// Columns [first, last) of a line whose columns all start within it.
bool ReadColumnPiece(std::string_view line, size_t first, size_t last, double* weights) {
  for (size_t k = first; k < last; ++k) {
    const std::string_view field = line.substr(kColumnWidth * k, kColumnWidth);
    if (QuickColumn(field, weights[k])) continue;
    const std::string_view token = Trimmed(field);
    if (token.empty() || TokenValue(token, weights[k]) != TokenStatus::kNumber) return false;
  }
  return true;
}

bool FitsColumns(std::string_view line, size_t count) {
  return line.size() > kColumnWidth * (count - 1) &&
         (line.size() <= kColumnWidth * count || AllBlank(line.substr(kColumnWidth * count)));
}

std::string PieceFault(std::string_view token, TokenStatus status) {
  if (status == TokenStatus::kOutOfRange) return "expected a number within the range of a double, found " + MessageQuote(token);
  return "expected a number, found " + MessageQuote(token);
}

// In a line that fits the columns, the first column that holds no number.
LineFault ColumnFault(std::string_view line, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    const std::string_view field = line.substr(kColumnWidth * k, kColumnWidth);
    const std::string_view token = Trimmed(field);
    double value = 0.0;
    const TokenStatus status = token.empty() ? TokenStatus::kNotNumber : TokenValue(token, value);
    if (status == TokenStatus::kNumber) continue;
    return {kColumnWidth * k + 1,
            "expected a number in the seven-character column " + std::to_string(k + 1) + ", found " + MessageQuote(field)};
  }
  return {};
}

bool ReadColumns(std::string_view line, size_t count, double* weights, Workers& workers) {
  if (!FitsColumns(line, count)) return false;
  const size_t pieces = (count + kPieceColumns - 1) / kPieceColumns;
  std::atomic<bool> allRead = true;
  workers.Run(pieces, [&](size_t piece) {
    const size_t first = piece * kPieceColumns;
    if (!ReadColumnPiece(line, first, std::min(count, first + kPieceColumns), weights)) allRead = false;
  });
  return allRead;
}

// Calls take(position, token) for every run of characters between blanks and tabs, until it
// gives false.
template <typename Take>
void ForEachToken(std::string_view line, Take&& take) {
  size_t k = 0;
  for (;;) {
    while (k < line.size() && IsBlank(line[k])) ++k;
    if (k == line.size()) return;
    const size_t start = k;
    while (k < line.size() && !IsBlank(line[k])) ++k;
    if (!take(start, line.substr(start, k - start))) return;
  }
}

bool ReadFree(std::string_view line, size_t count, double* weights) {
  size_t found = 0;
  bool allNumbers = true;
  ForEachToken(line, [&](size_t, std::string_view token) {
    allNumbers = found < count && TokenValue(token, weights[found]) == TokenStatus::kNumber;
    ++found;
    return allNumbers;
  });
  return allNumbers && found == count;
}

// The first column among 1 to count that holds nothing, or the line's end: where a missing
// weight belongs.
size_t MissingWeightColumn(std::string_view line, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    const size_t start = kColumnWidth * k;
    if (start >= line.size() || AllBlank(line.substr(start, kColumnWidth))) return std::min(start, line.size()) + 1;
  }
  return line.size() + 1;
}

// The first piece between blanks that is no number, else the count of numbers. A piece wider
// than a column in a line that fits the columns points at the column at fault instead.
LineFault Diagnose(std::string_view line, size_t count) {
  LineFault fault;
  size_t found = 0, extraAt = 0;
  ForEachToken(line, [&](size_t position, std::string_view token) {
    double value = 0.0;
    const TokenStatus status = TokenValue(token, value);
    if (status != TokenStatus::kNumber) {
      fault = token.size() > kColumnWidth && FitsColumns(line, count) ? ColumnFault(line, count)
                                                                       : LineFault{position + 1, PieceFault(token, status)};
      return false;
    }
    if (++found == count + 1) extraAt = position + 1;
    return true;
  });
  if (!fault.expected.empty()) return fault;
  fault.numbersFound = found;
  fault.column = found > count ? extraAt : MissingWeightColumn(line, count);
  return fault;
}

}  // namespace

bool IsOneNumber(std::string_view token) {
  for (char c : token) {
    if (IsBlank(c) || c == '\r' || c == '\n') return false;
  }
  const arithmetic::NumberExtent extent = arithmetic::MeasureNumber(token);
  return !token.empty() && extent.used == token.size() && extent.hasDigit;
}

LineReading ReadWeightLine(std::string_view line, size_t count, std::vector<double>& weights, Workers& workers) {
  // A line holds at most one number in every two characters.
  if (count == 0 || line.size() / 2 + 1 < count) return {std::nullopt, Diagnose(line, count)};
  const size_t before = weights.size();
  weights.resize(before + count);
  if (ReadColumns(line, count, weights.data() + before, workers)) return {LineForm::kColumns, {}};
  if (ReadFree(line, count, weights.data() + before)) return {LineForm::kFree, {}};
  weights.resize(before);
  return {std::nullopt, Diagnose(line, count)};
}

std::optional<double> ProgramColumnWeight(std::string_view line, size_t k) {
  const size_t start = kColumnWidth * (k - 1);
  try {
    return arithmetic::ReadNumber(start >= line.size() ? std::string_view() : line.substr(start, kColumnWidth));
  } catch (const arithmetic::NumberOverflow&) {
    return std::nullopt;
  }
}

}  // namespace rlx::native
