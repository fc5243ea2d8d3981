#include "threads/thread_cap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace rlx::threads {
namespace {

TEST(ThreadCap, TheSettingIsAWholeNumberFromOneUp) {
  const struct {
    std::string_view text;
    std::optional<unsigned> threads;
  } cases[] = {
      {"1", 1u}, {"12", 12u}, {"64", 64u}, {"65", 64u}, {"99999999999999999999999", std::nullopt},
      {"0", std::nullopt}, {"", std::nullopt}, {"-2", std::nullopt}, {"+2", std::nullopt},
      {"2 ", std::nullopt}, {" 2", std::nullopt}, {"2.0", std::nullopt}, {"four", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseThreadCount(c.text), c.threads) << "'" << c.text << "'";
}

TEST(ThreadCap, CpuMaxGivesItsQuotaInWholeCpusRoundedUp) {
  const struct {
    std::string_view text;
    std::optional<unsigned> cpus;
  } cases[] = {
      {"max 100000\n", std::nullopt}, {"200000 100000\n", 2u}, {"150000 100000", 2u},
      {"50000 100000\n", 1u},         {"1000000000 1000", 64u}, {"", std::nullopt},
      {"100000", std::nullopt},       {"100000 0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CpusOfCpuMax(c.text), c.cpus) << "'" << c.text << "'";
}

TEST(ThreadCap, IsBetweenOneAndTheMost) {
  EXPECT_GE(ThreadCap(), 1u);
  EXPECT_LE(ThreadCap(), kMostThreads);
}

}  // namespace
}  // namespace rlx::threads
