#include "terminal/cursor_report.h"

namespace rlx::terminal {
namespace {

// The number at `at`, which moves past it; nothing when there is none or it is implausibly long.
std::optional<int> NumberAt(std::string_view text, size_t& at) {
  const size_t start = at;
  int value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 5) {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  if (at == start || (at < text.size() && text[at] >= '0' && text[at] <= '9')) return std::nullopt;
  return value;
}

}  // namespace

std::optional<CursorPosition> CursorReportOf(std::string_view sequence) {
  if (!sequence.starts_with("\x1b[")) return std::nullopt;
  size_t at = 2;
  const auto row = NumberAt(sequence, at);
  if (!row || at >= sequence.size() || sequence[at] != ';') return std::nullopt;
  ++at;
  const auto column = NumberAt(sequence, at);
  if (!column || at + 1 != sequence.size() || sequence[at] != 'R' || *row < 1 || *column < 1) return std::nullopt;
  return CursorPosition{*row - 1, *column - 1};
}

}  // namespace rlx::terminal
