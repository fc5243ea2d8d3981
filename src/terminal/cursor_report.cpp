#include "terminal/cursor_report.h"

namespace rlx::terminal {
namespace {

// The number at `at`, which moves past it; nothing when there is none or it is implausibly long.
std::optional<int> NumberAt(const std::string& text, size_t& at) {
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

std::optional<CursorPosition> TakeCursorReport(std::string& received) {
  for (size_t start = received.find("\x1b["); start != std::string::npos; start = received.find("\x1b[", start + 1)) {
    size_t at = start + 2;
    const auto row = NumberAt(received, at);
    if (!row || at >= received.size() || received[at] != ';') continue;
    ++at;
    const auto column = NumberAt(received, at);
    if (!column || at >= received.size() || received[at] != 'R' || *row < 1 || *column < 1) continue;
    received.erase(start, at + 1 - start);
    return CursorPosition{*row - 1, *column - 1};
  }
  return std::nullopt;
}

}  // namespace rlx::terminal
