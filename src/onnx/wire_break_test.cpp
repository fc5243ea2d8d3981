#include "onnx/wire_break.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "onnx/proto.h"

namespace rlx::onnx {
namespace {

using Bytes = std::vector<unsigned char>;

std::optional<WireBreak> BreakOf(const Bytes& bytes) { return FindWireBreak(bytes, *proto::ModelProto::descriptor()); }

bool LibraryParses(const Bytes& bytes) {
  proto::ModelProto model;
  return model.ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size()));
}

Bytes Fixture(const std::string& name) {
  std::ifstream in(RLX_SOURCE_DIR "/tests/fixtures/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct BreakCase {
  const char* what;
  Bytes bytes;
  std::optional<size_t> offset;  // nullopt: no break
  bool pastTheEnd = false;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.what; }

class WireBreakTest : public testing::TestWithParam<BreakCase> {};

TEST_P(WireBreakTest, IsFoundWhereTheLibraryFailsAndNamesTheDeepestField) {
  const BreakCase& c = GetParam();
  const std::optional<WireBreak> broken = BreakOf(c.bytes);
  EXPECT_EQ(LibraryParses(c.bytes), !c.offset.has_value());
  ASSERT_EQ(broken.has_value(), c.offset.has_value());
  if (!broken) return;
  EXPECT_EQ(broken->offset, *c.offset);
  EXPECT_EQ(broken->pastTheEnd, c.pastTheEnd);
}

// Field numbers of ModelProto: 1 ir_version, 2 producer_name, 7 graph; of GraphProto: 1 node,
// 5 initializer; of NodeProto: 1 input; of TensorProto: 1 dims (int64), 4 float_data. Field 21 is
// none of ModelProto's.
INSTANTIATE_TEST_SUITE_P(
    Cases, WireBreakTest,
    testing::Values(
        BreakCase{"nothing", {}, std::nullopt}, BreakCase{"ir_version alone", {0x08, 0x07}, std::nullopt},
        BreakCase{"a varint cut short", {0x08}, 0, true},
        BreakCase{"a string past the end", {0x08, 0x07, 0x12, 0x05, 'a'}, 2, true},
        BreakCase{"a node cut short inside the graph", {0x08, 0x07, 0x3a, 0x05, 0x0a, 0x01}, 4, true},
        BreakCase{"a graph cut short at a node's end", {0x08, 0x07, 0x3a, 0x05, 0x0a, 0x00}, 2, true},
        BreakCase{"a string past the end of its node", {0x08, 0x07, 0x3a, 0x06, 0x0a, 0x02, 0x0a, 0x05, 'a', 'b'}, 6},
        BreakCase{"wire type 7", {0x08, 0x07, 0x0f}, 2}, BreakCase{"field 0", {0x08, 0x07, 0x00}, 2},
        BreakCase{"a fixed64 cut short", {0x08, 0x07, 0xa9, 0x01, 1, 2, 3}, 2, true},
        BreakCase{"an end tag outside any group", {0x08, 0x07, 0x0c}, 2},
        BreakCase{"an unknown group", {0x08, 0x07, 0xab, 0x01, 0x08, 0x01, 0xac, 0x01}, std::nullopt},
        BreakCase{"a group never ended", {0x08, 0x07, 0xab, 0x01, 0x08, 0x01}, 2, true},
        BreakCase{"a group ended by another's tag", {0x08, 0x07, 0xab, 0x01, 0xb4, 0x01}, 4},
        BreakCase{"packed dims", {0x08, 0x07, 0x3a, 0x06, 0x2a, 0x04, 0x0a, 0x02, 0x81, 0x01}, std::nullopt},
        BreakCase{"packed dims with a varint cut short", {0x08, 0x07, 0x3a, 0x05, 0x2a, 0x03, 0x0a, 0x01, 0x80}, 6},
        BreakCase{"packed floats of 3 bytes", {0x08, 0x07, 0x3a, 0x07, 0x2a, 0x05, 0x22, 0x03, 0, 0, 0}, 6},
        BreakCase{"packed floats of 4 bytes", {0x08, 0x07, 0x3a, 0x08, 0x2a, 0x06, 0x22, 0x04, 0, 0, 0x80, 0x3f}, std::nullopt},
        BreakCase{"a graph field as a varint is an unknown field", {0x08, 0x07, 0x38, 0x05}, std::nullopt},
        BreakCase{"a tag whose fifth byte holds more than 32 bits", {0x08, 0x07, 0xf5, 0xc4, 0xf5, 0xfd, 0x68, 1, 2, 3, 4}, std::nullopt},
        BreakCase{"a tag of six bytes", {0x08, 0x07, 0x88, 0x80, 0x80, 0x80, 0x80, 0x00, 0x01}, 2},
        BreakCase{"a length of six bytes", {0x08, 0x07, 0x12, 0x81, 0x80, 0x80, 0x80, 0x80, 0x00, 'a'}, 2}));

Bytes LengthDelimited(unsigned char tag, const Bytes& content) {
  Bytes field{tag};
  for (size_t length = content.size(); ; length >>= 7) {
    field.push_back(static_cast<unsigned char>((length & 0x7F) | (length >= 0x80 ? 0x80 : 0)));
    if (length < 0x80) break;
  }
  field.insert(field.end(), content.begin(), content.end());
  return field;
}

// A graph in a node's attribute, in a graph, ... as deep as the library goes and deeper, and
// groups of unknown fields inside each other likewise.
TEST(WireBreak, NestsAsDeepAsTheLibrary) {
  for (int levels = 20; levels <= 40; ++levels) {
    Bytes graph;
    for (int level = 0; level < levels; ++level) {
      // GraphProto.node (1) > NodeProto.attribute (5) > AttributeProto.g (6): three messages a level.
      graph = LengthDelimited(0x0a, LengthDelimited(0x2a, LengthDelimited(0x32, graph)));
    }
    Bytes model{0x08, 0x07};
    const Bytes field = LengthDelimited(0x3a, graph);
    model.insert(model.end(), field.begin(), field.end());
    EXPECT_EQ(BreakOf(model).has_value(), !LibraryParses(model)) << levels << " levels";
  }
  for (int groups = 90; groups <= 110; ++groups) {
    Bytes model{0x08, 0x07};
    for (int k = 0; k < groups; ++k) model.insert(model.end(), {0xab, 0x01});
    for (int k = 0; k < groups; ++k) model.insert(model.end(), {0xac, 0x01});
    EXPECT_EQ(BreakOf(model).has_value(), !LibraryParses(model)) << groups << " groups";
  }
}

// Every prefix of a model and every byte of it changed, as the library sees them.
TEST(WireBreak, AgreesWithTheLibraryOnEveryCutAndEveryChangedByte) {
  for (const char* name : {"kinds/whole.onnx", "onnx/gemm_transb.onnx"}) {
    SCOPED_TRACE(name);
    const Bytes whole = Fixture(name);
    ASSERT_FALSE(whole.empty());
    ASSERT_FALSE(BreakOf(whole));
    for (size_t size = 0; size < whole.size(); ++size) {
      const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
      const std::optional<WireBreak> broken = BreakOf(cut);
      ASSERT_EQ(broken.has_value(), !LibraryParses(cut)) << "cut at " << size;
      if (broken) {
        EXPECT_TRUE(broken->pastTheEnd) << "cut at " << size;
        EXPECT_LT(broken->offset, size);
      }
    }
    for (size_t at = 0; at < whole.size(); ++at) {
      for (const unsigned char value : Bytes{0x00, 0x07, 0x0c, 0x7f, 0x80, 0xff}) {
        Bytes changed = whole;
        changed[at] = value;
        ASSERT_EQ(BreakOf(changed).has_value(), !LibraryParses(changed)) << "byte " << at << " made " << int{value};
      }
    }
  }
}

}  // namespace
}  // namespace rlx::onnx
