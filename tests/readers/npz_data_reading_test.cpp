// The data of an .npz archive through the data reader, with the NumPy reader given to it as rlx
// gives it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>

#include "dataset/data_reader.h"
#include "native/network.h"
#include "numpy/npz_data.h"

namespace rlx::numpy {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Written by tools/make_data_fixtures.py.
fs::path Fixture(const std::string& name) { return fs::path(RLX_SOURCE_DIR) / "tests" / "fixtures" / "data" / name; }

// Through the data reader, as rlx reads it: from the file, and from its bytes on standard input.
TEST(DataReader, ReadsAnArchiveThroughTheGivenReader) {
  const dataset::ArchiveReader reader = [](const std::string& path, std::span<const std::byte> bytes) {
    native::DataArraysReading reading;
    try {
      reading.arrays = path.empty() ? ReadNpzData(bytes) : ReadNpzData(path);
      reading.read = true;
    } catch (const native::ReadFailure& failure) {
      reading.failure = failure.what();
    }
    return reading;
  };
  const dataset::Data data = dataset::ReadData(Fixture("x_f4_y_bool.npz").string(), {{}, 2, {"y"}}, reader);
  EXPECT_THAT(data.values, ElementsAre(0.5, -1.25, 2.0, 0.75, -4.0, 1.5));
  ASSERT_EQ(data.targets.size(), 1u);
  EXPECT_THAT(data.targets[0].numbers, ElementsAre(1, 0, 1));
  EXPECT_THAT(data.warnings, ElementsAre("array X has 3 columns, the network 2 inputs: the last 1 are not used"));
  try {
    dataset::ReadData(Fixture("x_nan.npz").string(), {{}, 2, {}}, reader);
    FAIL();
  } catch (const dataset::DataFailure& failure) {
    EXPECT_STREQ(failure.what(), "array X holds nan at [1, 0]");
  }
}

}  // namespace
}  // namespace rlx::numpy
