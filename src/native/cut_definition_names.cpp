#include "native/cut_definition_names.h"

#include <cstdint>
#include <map>
#include <set>

#include "host/cp437.h"
#include "native/message_text.h"
#include "native/utf8.h"

namespace rlx::native {
namespace {

constexpr size_t kNameWidth = 8;
constexpr std::string_view kEndOfNames = "minimum";
// Alterations can in principle feed one another (an "M" that makes two names equal); each pass
// settles more names, and a handful of passes settles every real case.
constexpr int kSettlingPasses = 32;

// U+00C0 to U+017F without their accents; the ones code page 437 has are never looked up here.
constexpr std::string_view kLatinLetters =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTt"
    "UuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(kLatinLetters.size() == 0x180 - 0xC0);

char NearestAscii(char32_t c) {
  if (c >= 0xC0 && c <= 0x17F) return kLatinLetters[c - 0xC0];
  if ((c >= 0x2010 && c <= 0x2015) || c == 0x2212) return '-';
  if ((c >= 0x2018 && c <= 0x201B) || c == 0x2032) return '\'';
  if ((c >= 0x201C && c <= 0x201F) || c == 0x2033) return '"';
  if (c == 0x2026) return '.';
  if (c == 0x2022) return '*';
  return '?';
}

std::string Trimmed(const std::string& name) { return name.substr(0, name.find_last_not_of(' ') + 1); }

std::string ShownUtf8(const std::string& cp437) {
  std::string shown;
  for (char byte : Trimmed(cp437)) shown += host::Cp437GlyphUtf8(static_cast<uint8_t>(byte));
  return shown;
}

enum Alteration : unsigned { kCut = 1, kMinimum = 2, kDuplicate = 4 };

// One name line: its names as given, as written, and why any was altered.
struct NameLine {
  const std::vector<std::string>& given;
  std::vector<std::string> written;
  std::vector<unsigned> alterations;
};

std::string FreeAlias(const std::string& stem, std::set<std::string>& taken) {
  for (int n = 1;; ++n) {
    const std::string tail = "~" + std::to_string(n);
    std::string alias = stem.substr(0, kNameWidth - tail.size()) + tail;
    if (taken.insert(alias).second) return alias;
  }
}

// Names written alike all take "~n" endings, numbered in the order they come, whether they were
// alike as given or became so. Only names the network does not have (blank, given alike) stay.
bool SetApartCollisions(NameLine& line) {
  std::map<std::string, std::vector<size_t>> byWritten;
  for (size_t k = 0; k < line.written.size(); ++k) byWritten[Trimmed(line.written[k])].push_back(k);
  std::set<std::string> taken;
  for (const auto& entry : byWritten) taken.insert(entry.first);
  bool changed = false;
  for (const auto& [stem, indices] : byWritten) {
    std::map<std::string, size_t> countOf;  // by given name
    for (size_t k : indices) ++countOf[line.given[k]];
    if (indices.size() < 2 || (stem.empty() && countOf.size() == 1)) continue;
    for (size_t k : indices) {
      line.written[k] = FreeAlias(stem, taken);
      line.alterations[k] |= countOf[line.given[k]] > 1 ? kDuplicate : kCut;
    }
    changed = true;
  }
  return changed;
}

bool BreakUpEndOfNames(NameLine& line) {
  bool changed = false;
  while (true) {
    std::string text;
    for (const std::string& name : line.written) text += name + std::string(kNameWidth - name.size(), ' ');
    const size_t at = text.find(kEndOfNames);
    if (at == std::string::npos) return changed;
    line.written[at / kNameWidth][at % kNameWidth] = 'M';
    line.alterations[at / kNameWidth] |= kMinimum;
    changed = true;
  }
}

std::vector<std::string> WrittenNames(const std::vector<std::string>& given, const std::string& noun,
                                      std::vector<std::string>& warnings) {
  NameLine line{given, {}, std::vector<unsigned>(given.size(), 0)};
  for (const std::string& name : given) line.written.push_back(DefinitionName(name));
  for (int pass = 0; pass < kSettlingPasses; ++pass) {
    const bool collided = SetApartCollisions(line);
    if (!BreakUpEndOfNames(line) && !collided) break;
  }
  for (size_t k = 0; k < given.size(); ++k) {
    if (line.alterations[k] == 0) continue;
    std::string why;
    if (line.alterations[k] & kDuplicate) {
      why = "another " + noun + " has the same name";
    } else if (line.alterations[k] & kCut) {
      why = "cut to eight characters it is another " + noun + "'s name";
    }
    if (line.alterations[k] & kMinimum) {
      why += std::string(why.empty() ? "" : ", and ") + "a name line holding \"minimum\" would end the names";
    }
    warnings.push_back(noun + " " + std::to_string(k + 1) + " " + MessageQuote(given[k]) + " is " +
                       MessageQuote(ShownUtf8(line.written[k])) + " in the definition file: " + why);
  }
  return line.written;
}

}  // namespace

char NearestCp437(char32_t c) {
  if (c >= 0x20 && c <= 0x7E) return static_cast<char>(c);
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return ' ';
  if (c >= 0x300 && c <= 0x36F) return 0;
  if (c == 0x3B2) c = 0xDF;  // beta, as the code page's sharp s is drawn
  if (c == 0x3BC) c = 0xB5;  // mu, as the code page's micro sign
  for (unsigned byte = 0x7F; byte <= 0xFF; ++byte) {
    if (host::Cp437Glyph(static_cast<uint8_t>(byte)) == c) return static_cast<char>(byte);
  }
  return NearestAscii(c);
}

std::string DefinitionName(std::string_view name) {
  std::string written;
  for (size_t position = 0; position < name.size() && written.size() < kNameWidth;) {
    const char byte = NearestCp437(NextCharacter(name, position));
    if (byte != 0) written += byte;
  }
  return written;
}

DefinitionNames NamesForDefinitionFile(const std::vector<std::string>& inputNames,
                                       const std::vector<std::string>& outputNames) {
  DefinitionNames names;
  names.inputNames = WrittenNames(inputNames, "input", names.warnings);
  names.outputNames = WrittenNames(outputNames, "output", names.warnings);
  return names;
}

}  // namespace rlx::native
