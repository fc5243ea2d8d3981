#include "batch/model_module_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "native/message_text.h"

namespace rlx::batch {
namespace {

using ::testing::ElementsAre;

#if RLX_MODEL_FORMATS
// The data reader's archives go through the module beside the test program, as beside rlx: by
// path, and as bytes from standard input.
TEST(ModelModule, ReadsTheDataOfAnArchiveByPathAndInMemory) {
  const std::string path = std::string(RLX_SOURCE_DIR) + "/tests/fixtures/data/x_f8_y_i8.npz";
  const native::DataArraysReading byPath = ReadDataArraysThroughModelModule(path, {});
  ASSERT_TRUE(byPath.read) << byPath.failure;
  EXPECT_EQ(byPath.arrays.rows, 3u);
  EXPECT_EQ(byPath.arrays.columns, 3u);
  EXPECT_THAT(byPath.arrays.y, ElementsAre(0, 2, 1));

  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const native::DataArraysReading inMemory = ReadDataArraysThroughModelModule("", std::as_bytes(std::span(bytes)));
  ASSERT_TRUE(inMemory.read) << inMemory.failure;
  EXPECT_EQ(inMemory.arrays.x, byPath.arrays.x);

  const native::DataArraysReading refused =
      ReadDataArraysThroughModelModule(std::string(RLX_SOURCE_DIR) + "/tests/fixtures/data/refused_no_x.npz", {});
  EXPECT_FALSE(refused.read);
  EXPECT_FALSE(refused.noReaders);
  EXPECT_EQ(refused.failure, "the archive holds no array X (the data, rows x inputs)");
}

// The network crosses the module whole: its biases and activations with its weights.
TEST(ModelModule, GivesTheNetworkWithItsBiasesAndActivations) {
  const native::ModelReading reading =
      ReadThroughModelModule(std::string(RLX_SOURCE_DIR) + "/tests/fixtures/onnx/torch_tanh_softmax.onnx", native::ModelKind::Onnx);
  ASSERT_TRUE(reading.read) << reading.failure;
  EXPECT_EQ(reading.network.sizes, (std::vector<size_t>{3, 4, 2}));
  EXPECT_EQ(reading.network.activations,
            (std::vector<native::ActivationFunction>{{native::Activation::kTanh, 0.0}, {native::Activation::kSoftmax, 0.0}}));
  EXPECT_THAT(reading.network.biases, ElementsAre(ElementsAre(-0.25, 0, 0.25, 0.5), ElementsAre(-0.25, 0)));
  const native::ModelReading archive =
      ReadThroughModelModule(std::string(RLX_SOURCE_DIR) + "/tests/fixtures/numpy/accepted/bias_before_any_matrix.npz", native::ModelKind::NumpyArchive);
  ASSERT_TRUE(archive.read) << archive.failure;
  EXPECT_EQ(archive.network.unrunnable, "array arr_0, shape (3,), comes before any weight matrix, so it is the bias of no layer");
}

// A module built for other terms than this rlx's is refused before anything in it is called: its
// network would be misread.
TEST(ModelModule, OfAnotherVersionIsRefused) {
  const struct {
    const char* path;
    std::string problem;
  } cases[] = {
      {RLX_MODULE, ""},
      {RLX_MODULE_WITHOUT_VERSION, "is of an older rlx, without a version of its terms: this rlx needs version 2; install the module built with it"},
      {RLX_MODULE_OF_VERSION_1, "is of another rlx, version 1 of its terms: this rlx needs version 2; install the module built with it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string problem = ModelModuleProblem(c.path);
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_EQ(problem, "the readers of ONNX and NumPy files cannot be loaded: " + native::MessageFileName(c.path) + " " + c.problem);
    }
  }
}
#endif

}  // namespace
}  // namespace rlx::batch
