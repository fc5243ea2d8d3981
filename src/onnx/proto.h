#pragma once
// The ONNX library's generated protocol buffer classes, under a name that cannot be mistaken for
// this namespace.
#include <onnx/onnx_pb.h>

namespace rlx::onnx {
namespace proto = ::onnx;
}  // namespace rlx::onnx
