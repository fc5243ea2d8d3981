#include "dos_names/folder_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rlx::dos_names {
namespace {

std::vector<FolderNames::Listed> Listing(const std::vector<std::string>& names) {
  std::vector<FolderNames::Listed> listing;
  for (const std::string& name : names) listing.push_back({name, false});
  return listing;
}

TEST(FolderNamesTest, EachFileIsNamedAsASearchOfItsExtensionNamesIt) {
  FolderNames names(Listing({"network_b.mtx", "network_a.mtx", "network_a.def", "iris.mtx", "IRIS.DEF", "NETWOR~1.TXT"}));
  EXPECT_EQ(names.DosNameOf("iris.mtx"), "iris.mtx");
  // NETWOR~1 is a real base holding "~": no alias takes it.
  EXPECT_EQ(names.DosNameOf("network_a.mtx"), "NETWOR~2.MTX");
  EXPECT_EQ(names.DosNameOf("network_b.mtx"), "NETWOR~3.MTX");
  EXPECT_EQ(names.DosNameOf("absent.mtx"), std::nullopt);
  EXPECT_EQ(names.DosNameOf(".mtx"), std::nullopt);
  EXPECT_EQ(names.HostFileBeside("network_a.mtx", "NETWOR~2.DEF"), "network_a.def");
  EXPECT_EQ(names.HostFileBeside("network_b.mtx", "NETWOR~3.DEF"), std::nullopt);
  EXPECT_EQ(names.HostFileBeside("iris.mtx", "iris.DEF"), "IRIS.DEF");
  EXPECT_EQ(names.CreationNameBeside("network_a.mtx", "NETWOR~2.csv"), "network_a.csv");
  EXPECT_EQ(names.CreationNameBeside("iris.mtx", "iris.def"), "IRIS.DEF");
}

// A file the run writes joins the names as it would join a fresh listing of the folder.
TEST(FolderNamesTest, AFileTheRunWritesIsNamedAsInAFreshListing) {
  const struct {
    std::vector<std::string> listed;
    std::string written;
    std::vector<std::string> asked;
  } cases[] = {
      {{"model_b.onnx", "model_c.onnx"}, "model_a.csv", {"model_b.onnx", "model_c.onnx"}},
      {{"NET.mtx"}, "net.MTX", {"NET.mtx", "net.MTX"}},
      {{"long_name_1.mtx", "long_name_2.mtx"}, "LONG_N~1.csv", {"long_name_1.mtx", "long_name_2.mtx"}},
      {{"network_a.mtx"}, "network_a.json", {"network_a.mtx", "network_a.json"}},
  };
  for (const auto& c : cases) {
    FolderNames names(Listing(c.listed));
    for (const std::string& name : c.asked) names.DosNameOf(name);  // named before the write
    names.Add(c.written);
    std::vector<std::string> all = c.listed;
    all.push_back(c.written);
    for (const std::string& name : c.asked) {
      FolderNames fresh(Listing(all));
      EXPECT_EQ(names.DosNameOf(name), fresh.DosNameOf(name)) << c.written << " then " << name;
    }
  }
}

}  // namespace
}  // namespace rlx::dos_names
