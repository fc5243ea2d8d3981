#include "dos_names/dos_name_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dos_names/dos_names.h"

namespace rlx::dos_names {
namespace {

std::map<std::string, std::string> NamesOf(const std::vector<std::string>& hostNames) {
  DosNameTable table;
  table.AssignAll(std::vector<std::string_view>(hostNames.begin(), hostNames.end()));
  std::map<std::string, std::string> result;
  for (const std::string& host : hostNames) result[host] = std::string(table.DosNameOf(host));
  return result;
}

TEST(DosNameTableTest, NamesOfOneListing) {
  const struct {
    std::vector<std::string> hostNames;
    std::map<std::string, std::string> dosNames;
  } kCases[] = {
      {{"README.TXT", "lower.mtx", "MiXed.Mtx"},
       {{"README.TXT", "README.TXT"}, {"lower.mtx", "lower.mtx"}, {"MiXed.Mtx", "MiXed.Mtx"}}},
      // one base, one alias base, whatever the extension
      {{"network_a.mtx", "network_a.def", "network_b.rlx"},
       {{"network_a.mtx", "NETWOR~1.MTX"}, {"network_a.def", "NETWOR~1.DEF"}, {"network_b.rlx", "NETWOR~2.RLX"}}},
      // bases equal ignoring case are one base
      {{"Long Name.mtx", "long name.DEF"}, {{"Long Name.mtx", "LONGNA~1.MTX"}, {"long name.DEF", "LONGNA~1.DEF"}}},
      // equal ignoring case: the first in sorted order keeps its name, the other is aliased
      {{"net_a.mtx", "Net_A.mtx"}, {{"Net_A.mtx", "Net_A.mtx"}, {"net_a.mtx", "NET_A~1.MTX"}}},
      // an extension longer than three: an alias; one cut to the same three: a second alias base
      {{"model.mtx", "model.mtx2", "model.mtxx"},
       {{"model.mtx", "model.mtx"}, {"model.mtx2", "MODEL~1.MTX"}, {"model.mtxx", "MODEL~2.MTX"}}},
      {{".config.json"}, {{".config.json", "CONFIG~1.JSO"}}},
      {{"my.long.file.txt"}, {{"my.long.file.txt", "MYLONG~1.TXT"}}},
      {{"caf\xC3\xA9.txt"}, {{"caf\xC3\xA9.txt", "CAF~1.TXT"}}},
      {{"+++"}, {{"+++", "_~1"}}},
      {{"name."}, {{"name.", "NAME~1"}}},
      // no DOS name at all for a base that is empty or only points
      {{".mtx", "....mtx", ".profile"}, {{".mtx", ""}, {"....mtx", ""}, {".profile", ""}}},
  };
  for (const auto& c : kCases) EXPECT_EQ(NamesOf(c.hostNames), c.dosNames) << c.hostNames.front();
}

TEST(DosNameTableTest, AnAliasNeverTakesARealBaseHoldingATilde) {
  DosNameTable table;
  table.ReserveBase("NETWOR~1");
  EXPECT_EQ(table.Assign("network_a.mtx"), "NETWOR~2.MTX");
  EXPECT_EQ(table.Assign("NETWOR~1.RLX"), "NETWOR~1.RLX");
}

TEST(DosNameTableTest, ARealNameThatArrivesAfterItsAliasIsAliasedItself) {
  DosNameTable table;
  EXPECT_EQ(table.Assign("network_a.mtx"), "NETWOR~1.MTX");
  EXPECT_EQ(table.Assign("NETWOR~1.RLX"), "NETWOR~2.RLX");  // the base NETWOR~1 is network_a's
  EXPECT_EQ(table.AliasOwner("networ~1"), "network_a");
  EXPECT_EQ(table.AliasOwner("NETWOR~2"), "NETWOR~1");
}

TEST(DosNameTableTest, NamesStayForTheRun) {
  DosNameTable table;
  EXPECT_EQ(table.Assign("experiment1.mtx"), "EXPERI~1.MTX");
  // a name that sorts first, seen later, takes the next number: the first keeps its own
  table.AssignAll({"experiment0.mtx", "experiment1.mtx"});
  EXPECT_EQ(table.DosNameOf("experiment0.mtx"), "EXPERI~2.MTX");
  EXPECT_EQ(table.DosNameOf("experiment1.mtx"), "EXPERI~1.MTX");
  EXPECT_EQ(table.HostNameOf("experi~1.mtx"), "experiment1.mtx");
  EXPECT_EQ(table.HostNameOf("EXPERI~3.MTX"), std::nullopt);
  // a file of the same name in another case, seen later, never takes a name already given
  EXPECT_EQ(table.Assign("TINY.mtx"), "TINY.mtx");
  EXPECT_EQ(table.Assign("tiny.MTX"), "TINY~1.MTX");
}

TEST(DosNameTableTest, TenthAliasShortensThePrefix) {
  std::vector<std::string> hostNames;
  for (int i = 1; i <= 10; ++i) hostNames.push_back("report-long-" + std::to_string(i) + ".text");
  const auto names = NamesOf(hostNames);
  std::set<std::string> got;
  for (const auto& [host, dos] : names) got.insert(dos);
  std::set<std::string> expected = {"REPOR~10.TEX"};
  for (int i = 1; i <= 9; ++i) expected.insert("REPORT~" + std::to_string(i) + ".TEX");
  EXPECT_EQ(got, expected);
}

TEST(DosNameTableTest, ManyNamesOfOnePrefixNumberOnwards) {
  // Each new alias starts from the prefix's next number rather than trying ~1, ~2, ... afresh.
  DosNameTable table;
  std::vector<std::string> hostNames;
  for (int i = 0; i < 12'000; ++i) hostNames.push_back("experiment_" + std::to_string(100'000 + i) + ".mtx");
  table.AssignAll(std::vector<std::string_view>(hostNames.begin(), hostNames.end()));
  EXPECT_EQ(table.DosNameOf(hostNames.front()), "EXPERI~1.MTX");
  EXPECT_EQ(table.DosNameOf(hostNames.back()), "EX~12000.MTX");
}

TEST(DosNameTableTest, AListingIsNamedInTheOrderOfItsSortedNames) {
  // Names that agree far into them, differ only past eight more bytes, in case, in length, or in
  // bytes from 80h up: given in one go, each gets the name it gets given one by one in sorted
  // order, those that keep their own first.
  const std::vector<std::vector<std::string>> kCases = {
      {"experiment_000002.mtx", "experiment_000010.mtx", "experiment_000001.mtx", "experiment_00000.mtx"},
      {"a_very_long_common_start_then_x.mtx", "a_very_long_common_start_then_xy.mtx",
       "a_very_long_common_start_then.mtx", "a_very_long_common_start_thenx.mtx"},
      {"Run.mtx", "run.MTX", "RUN_long.mtx", "run_long.mtx", "run_Long.def"},
      {"caf\xC3\xA9_report.txt", "cafe_report.txt", "caf\xC3\xA8_report.txt", "CAFE.txt"},
      {"same_prefix_0123456789_a.x", "same_prefix_0123456789_b.x", "same_prefix_0123456789_.x",
       "same_prefix_0123456789.x"},
  };
  for (const auto& hostNames : kCases) {
    std::vector<std::string_view> given(hostNames.begin(), hostNames.end());
    DosNameTable together;
    const std::vector<uint32_t> numbers = together.AssignAll(given);
    std::vector<std::string_view> sorted = given;
    std::sort(sorted.begin(), sorted.end());
    std::stable_partition(sorted.begin(), sorted.end(), [](std::string_view name) { return KeepsItsName(name); });
    DosNameTable oneByOne;
    for (const std::string_view name : sorted) oneByOne.Assign(name);
    for (size_t i = 0; i < given.size(); ++i) {
      EXPECT_EQ(together.DosNameOf(given[i]), oneByOne.DosNameOf(given[i])) << given[i];
      EXPECT_EQ(together.DosNameByNumber(numbers[i]), together.DosNameOf(given[i])) << given[i];
    }
  }
}

}  // namespace
}  // namespace rlx::dos_names
