#pragma once
#include <string>
#include <string_view>

namespace rlx::numpy {

// A name or text from a file as a message may show it on a terminal: every byte outside
// printable ASCII as \xNN, and no more than the first 80 bytes, then "...".
std::string Printable(std::string_view text);

}  // namespace rlx::numpy
