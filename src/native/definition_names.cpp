#include "native/definition_names.h"

#include <cstdint>

#include "host/cp437.h"

namespace rlx::native {
namespace {

constexpr size_t kNameWidth = 8;

std::vector<std::string> NamesOf(std::string_view line, size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    const size_t start = kNameWidth * k;
    names.push_back(ShownName(start >= line.size() ? std::string_view() : line.substr(start, kNameWidth)));
  }
  return names;
}

}  // namespace

std::string ShownName(std::string_view name) {
  const size_t end = name.find_last_not_of(' ');
  std::string shown;
  if (end == std::string_view::npos) return shown;
  for (size_t k = 0; k <= end; ++k) shown += host::Cp437GlyphUtf8(static_cast<uint8_t>(name[k]));
  return shown;
}

void ReadDefinitionNames(ByteSource& source, Network& network) {
  TextLines lines(source);
  std::string lineBeforePrevious, previousLine;
  for (;;) {
    const std::optional<std::string_view> line = lines.Next();
    if (!line) {
      throw ReadFailure("line " + std::to_string(lines.number() + 1) +
                        ", column 1: expected a line containing \"minimum\", found the end of the file");
    }
    if (line->find("minimum") != std::string_view::npos) break;
    lineBeforePrevious = std::move(previousLine);
    previousLine = *line;
  }
  network.inputNames = NamesOf(lineBeforePrevious, network.sizes.empty() ? 0 : network.sizes.front());
  network.outputNames = NamesOf(previousLine, network.sizes.empty() ? 0 : network.sizes.back());
}

void ReadDefinitionNamesFile(const std::string& path, Network& network) {
  FileSource source(path);
  ReadDefinitionNames(source, network);
}

}  // namespace rlx::native
