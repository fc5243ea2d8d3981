// A names file, the input bytes. It is refused only as text that is not UTF-8, with a name that
// holds a control character or with a quoted name never closed, in a message without a control
// byte; otherwise every name is UTF-8 without control characters or trailing blanks, and the
// names written again as RFC 4180 records read back the same. Cut for a definition file, every name
// is at most eight characters from 20h up, no two names that are not blank are the same, and neither
// name line holds "minimum".
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "native/cut_definition_names.h"
#include "native/names_file.h"
#include "native/utf8.h"

namespace {

using rlx::native::NamesFile;

// C0, DEL or C1 anywhere in the text.
bool HoldsAControl(std::string_view text) {
  for (size_t k = 0; k < text.size(); ++k) {
    const auto byte = static_cast<uint8_t>(text[k]);
    const bool c1 = byte == 0xC2 && k + 1 < text.size() && (static_cast<uint8_t>(text[k + 1]) & 0xE0) == 0x80;
    if (byte < 0x20 || byte == 0x7F || c1) return true;
  }
  return false;
}

std::string Record(const std::vector<std::string>& names) {
  std::string record;
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string& name = names[k];
    if (k > 0) record += ',';
    record += '"';
    for (char c : name) record += c == '"' ? std::string("\"\"") : std::string(1, c);
    record += '"';
  }
  return record + "\r\n";
}

void CheckDefinitionNames(const std::vector<std::string>& given, const std::vector<std::string>& written) {
  FUZZ_CHECK(written.size() == given.size());
  std::string line;
  std::set<std::string> writtenOnce;
  for (size_t k = 0; k < written.size(); ++k) {
    FUZZ_CHECK(written[k].size() <= 8);
    for (char c : written[k]) FUZZ_CHECK(static_cast<uint8_t>(c) >= 0x20);
    line += written[k] + std::string(8 - written[k].size(), ' ');
    const std::string trimmed = written[k].substr(0, written[k].find_last_not_of(' ') + 1);
    // Every name that is not blank is written once: names equal as given, or made equal by the
    // cut, are told apart.
    if (!trimmed.empty()) FUZZ_CHECK(writtenOnce.insert(trimmed).second);
  }
  FUZZ_CHECK(line.find("minimum") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view contents(reinterpret_cast<const char*>(data), size);
  NamesFile names;
  try {
    names = rlx::native::ParseNamesFile(contents);
  } catch (const rlx::native::ReadFailure& failure) {
    const std::string message = failure.what();
    FUZZ_CHECK(message.starts_with("not UTF-8 text: line ") ||
               message.starts_with("a name holds the control character ") ||
               message.starts_with("the quoted name that opens on line "));
    FUZZ_CHECK(!HoldsAControl(message));
    return 0;
  }
  for (const std::vector<std::string>* list : {&names.inputNames, &names.outputNames}) {
    for (const std::string& name : *list) {
      FUZZ_CHECK(!rlx::native::FirstIllFormedByte(name));
      FUZZ_CHECK(!HoldsAControl(name));
      FUZZ_CHECK(name.empty() || name.back() != ' ');
    }
  }
  FUZZ_CHECK(names.hasOutputRecord || names.outputNames.empty());

  // Every record has a field, so only a file without records has no input names.
  if (!names.inputNames.empty()) {
    std::string again = Record(names.inputNames);
    if (names.hasOutputRecord) again += Record(names.outputNames);
    const NamesFile reread = rlx::native::ParseNamesFile(again);
    FUZZ_CHECK(reread.inputNames == names.inputNames && reread.outputNames == names.outputNames);
    FUZZ_CHECK(reread.hasOutputRecord == names.hasOutputRecord);
  }

  const rlx::native::DefinitionNames cut = rlx::native::NamesForDefinitionFile(names.inputNames, names.outputNames);
  CheckDefinitionNames(names.inputNames, cut.inputNames);
  CheckDefinitionNames(names.outputNames, cut.outputNames);
  return 0;
}
