#include "data_measures/profile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data_measures_test_support/fixture_networks.h"

namespace rlx::data_measures {
namespace {

using fakes::Array;
using fakes::ExpectClose;
class ProfileAgainstFixture : public fakes::MeasuresAgainstFixture {};

TEST_P(ProfileAgainstFixture, ProfileIsNumpys) {
  const Profile found = ProfileOf(model, data, 7);
  EXPECT_EQ(found.x, Array(Key("profile.x")));  // bit for bit
  const std::vector<double>& quantiles = Array(Key("profile.quantiles"));
  ASSERT_EQ(found.quantiles.size(), quantiles.size());
  for (size_t k = 0; k < quantiles.size(); ++k) {
    EXPECT_LE(std::abs(found.quantiles[k] - quantiles[k]),
              std::abs(std::nextafter(quantiles[k], INFINITY) - quantiles[k]))
        << k;
  }
  ExpectClose(found.value, Array(Key("profile.value")), "profile");
}

INSTANTIATE_TEST_SUITE_P(Networks, ProfileAgainstFixture, testing::ValuesIn(fakes::DataMeasuresCases()),
                         fakes::CaseName);

TEST(Profile, LinspaceAndQuantilesAtTheirEdges) {
  EXPECT_THAT(Linspace(2.0, 2.0, 3), testing::ElementsAre(2.0, 2.0, 2.0));
  EXPECT_EQ(Linspace(0.1, 0.7, 4).back(), 0.7);
  EXPECT_EQ(Quantile({5.0}, 0.4), 5.0);
  EXPECT_EQ(Quantile({1.0, 2.0, 4.0}, 1.0), 4.0);
  EXPECT_EQ(Quantile({1.0, 2.0, 4.0}, 0.75), 3.0);
}

TEST(Profile, TheNumberOfThreadsChangesNoByte) {
  fakes::ExpectTheSameBytesOnAnyThreads([](const DenseModel& model, DataView data, DataView, const RunPieces& run) {
    return std::vector<std::vector<double>>{ProfileOf(model, data, 9, run).value};
  });
}

TEST(Profile, UnderTwoPoints) {
  const DenseModel model = fakes::ModelOf(fakes::DataMeasuresCases()[1]);
  const std::vector<double> rows(12, 1.0);
  EXPECT_THROW(ProfileOf(model, {rows.data(), 4, 3}, 1), std::invalid_argument);
}

}  // namespace
}  // namespace rlx::data_measures
