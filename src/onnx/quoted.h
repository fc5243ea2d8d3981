#pragma once
#include <string>

namespace rlx::onnx {

// A name from the model (a node's, a tensor's, an operator's, a file's) as a message shows it:
// in single quotes, with every control character and every byte that is not well-formed UTF-8
// written as \xNN, so that a model cannot break the message's line or send a terminal commands;
// past 24 characters it is cut, "..." after the closing quote.
std::string Quoted(const std::string& name);

// The same without the quotes, "..." right after the cut.
std::string Printable(const std::string& text);

}  // namespace rlx::onnx
