#include "onnx/quoted.h"

#include "network/message_text.h"

namespace rlx::onnx {

std::string Printable(const std::string& text) { return network::MessageText(text); }

std::string Quoted(const std::string& name) { return network::MessageQuote(name, '\''); }

}  // namespace rlx::onnx
