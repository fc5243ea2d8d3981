#include "batch/model_module_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
#endif

}  // namespace
}  // namespace rlx::batch
