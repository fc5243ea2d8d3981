#pragma once
#include <string>

namespace rlx::onnx {

// A name from the model (a node's, a tensor's, an operator's, a file's) as a message shows it:
// in single quotes, by the rule every message follows (network/message_text.h), so that a model
// cannot break the message's line, make it endless or send a terminal commands.
std::string Quoted(const std::string& name);

// The same without the quotes.
std::string Printable(const std::string& text);

}  // namespace rlx::onnx
