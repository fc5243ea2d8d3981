// The three readers meet in one network description: read from weight text, an ONNX model and a
// NumPy archive, one network gives every measure with the same bits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "batch_run_support.h"

namespace rlx::batch_test {
namespace {

using ::testing::HasSubstr;

// The network of tests/fixtures/onnx/cross_reader.onnx (float32) and
// tests/fixtures/numpy/accepted/cross_reader.npz (float16), 3-4-2, in decimals that are exact:
// every weight is exact in float16. Its products span so many binary places that a sum in
// another order or another arithmetic comes out in other bits.
constexpr const char* kCrossReaderText =
    "the network the readers are compared on      written by hand\r\n"
    "weights matrix 3 3 4 2 \r\n"
    "-3142 806 -0.0019044876098632812\r\n"
    "-0.0003528594970703125 0.01505279541015625 -1.75\r\n"
    "0.0018110275268554688 7.265806198120117e-05 -0.0007100105285644531\r\n"
    "0.059814453125 -0.2188720703125 0.03802490234375\r\n"
    "\r\n"
    "0.414794921875 7.605552673339844e-05 34784 -2.787109375\r\n"
    "3572 -0.000598907470703125 -0.0029582977294921875 0.0021953582763671875\r\n";

// The JSON line without its "file" member.
std::string Measures(const std::string& json) { return json.substr(json.find(",\"inputs\":")); }

TEST_F(CommandLineTest, OneNetworkGivesTheSameBitsFromWeightTextOnnxAndNumpy) {
  Put("CROSS.mtx", kCrossReaderText);
  const Result text = RunRlx(dir, {"--format=json", "CROSS.mtx"});
  ASSERT_EQ(text.status, 0) << text.err;
  // The relevance summed over the hidden units in index order, in the extended arithmetic: in
  // plain double summed from the last unit, output 2's first two values end in other bits.
  EXPECT_THAT(text.out, HasSubstr("\"unrounded\":[[1366.4471354752927,337.462066603146,24.80390885635279],"
                                  "[11223224.000136882,2879032.000489733,6.803963409211974]]"));
  for (const char* model : {"onnx/cross_reader.onnx", "numpy/accepted/cross_reader.npz"}) {
    const Result read = RunRlx(dir, {"--format=json", (Fixtures() / model).string()});
    ASSERT_EQ(read.status, 0) << model << read.err;
    EXPECT_EQ(Measures(read.out), Measures(text.out)) << model;
  }
}

}  // namespace
}  // namespace rlx::batch_test
