#include "numpy/npz_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "native/network.h"

namespace rlx::numpy {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;

// Written by tools/make_data_fixtures.py.
fs::path Fixture(const std::string& name) { return fs::path(RLX_SOURCE_DIR) / "tests" / "fixtures" / "data" / name; }

// X of every fixture, row after row.
const std::vector<double> kX = {0.5, -1.25, 3.0, 2.0, 0.75, -0.125, -4.0, 1.5, 0.0};

struct Accepted {
  std::string file;
  bool hasY;
  size_t yColumns;
  std::vector<double> y;
};

class AcceptedData : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedData, GivesXAndYAsDoubles) {
  const Accepted& c = GetParam();
  const native::DataArrays arrays = ReadNpzData(Fixture(c.file));
  EXPECT_EQ(arrays.rows, 3u);
  EXPECT_EQ(arrays.columns, 3u);
  EXPECT_THAT(arrays.x, ElementsAreArray(kX));
  EXPECT_EQ(arrays.hasY, c.hasY);
  EXPECT_EQ(arrays.yColumns, c.yColumns);
  EXPECT_THAT(arrays.y, ElementsAreArray(c.y));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AcceptedData,
                         ::testing::Values(Accepted{"x_f8_y_i8.npz", true, 1, {0, 2, 1}},
                                           Accepted{"x_f4_y_bool.npz", true, 1, {1, 0, 1}},
                                           Accepted{"x_f2_y_f4_matrix.npz", true, 2, {0.5, 1, 1.5, 2, -1, 0}},
                                           Accepted{"x_fortran_big_y_i1.npz", true, 1, {-1, 0, 127}},
                                           Accepted{"x_f8_y_u2_big.npz", true, 1, {7, 65535, 0}},
                                           Accepted{"x_only_and_names.npz", false, 0, {}}));

struct Refused {
  std::string file;
  std::string message;
};

class RefusedData : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedData, SaysWhy) {
  try {
    ReadNpzData(Fixture(GetParam().file));
    FAIL();
  } catch (const native::ReadFailure& failure) {
    EXPECT_EQ(failure.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RefusedData,
    ::testing::Values(
        Refused{"refused_x_int.npz",
                "array X, shape (3, 3), has elements of type '<i4'; rlx reads float16, float32 and float64 data"},
        Refused{"refused_x_vector.npz", "array X, shape (3,), is not a matrix of rows x inputs"},
        Refused{"refused_y_rows.npz", "array y has 2 rows, array X 3"},
        Refused{"refused_y_strings.npz",
                "array y, shape (3,), has elements of type '<U1'; rlx reads targets of floating-point, integer or "
                "boolean type"},
        Refused{"refused_no_x.npz", "the archive holds no array X (the data, rows x inputs)"}));

}  // namespace
}  // namespace rlx::numpy
