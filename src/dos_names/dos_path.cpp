#include "dos_names/dos_path.h"

namespace rlx::dos_names {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool SameLetters(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c) != upper[i]) return false;
  }
  return true;
}

}  // namespace

bool IsPrinterName(std::string_view name) {
  name = TrimBlanks(name);
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  return SameLetters(name, "LPT1") || SameLetters(name, "PRN");
}

bool HasDirectoryPart(std::string_view name) {
  return name.find_first_of("\\/:") != std::string_view::npos;
}

std::string ShortenName(std::string_view name) {
  const size_t point = name.find('.');
  const std::string_view base = TrimBlanks(name.substr(0, point).substr(0, 8));
  const std::string_view extension =
      point == std::string_view::npos ? std::string_view{} : TrimBlanks(name.substr(point + 1).substr(0, 3));
  std::string result(base);
  if (!extension.empty()) {
    result += '.';
    result += extension;
  }
  return result;
}

}  // namespace rlx::dos_names
