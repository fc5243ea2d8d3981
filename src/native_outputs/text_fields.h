#pragma once
#include <string>

namespace rlx::native_outputs {

// A CSV field (RFC 4180): quoted when it holds a comma, a quote, a CR or an LF.
std::string CsvField(const std::string& text);

// A JSON string (RFC 8259 escaping) of valid UTF-8 text.
std::string JsonString(const std::string& text);

}  // namespace rlx::native_outputs
