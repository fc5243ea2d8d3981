#include "onnx/quoted.h"

#include "native/message_text.h"

namespace rlx::onnx {

std::string Printable(const std::string& text) { return native::MessageText(text); }

std::string Quoted(const std::string& name) { return native::MessageQuote(name, '\''); }

}  // namespace rlx::onnx
