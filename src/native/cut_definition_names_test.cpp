#include "native/cut_definition_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace rlx::native {
namespace {

using Names = std::vector<std::string>;

struct CutCase {
  const char* name;
  const char* written;  // code page 437
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class DefinitionNameTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(DefinitionNameTest, CutsToEightCharactersOfTheCodePage) {
  EXPECT_EQ(DefinitionName(GetParam().name), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DefinitionNameTest,
    ::testing::Values(CutCase{"Rainfall", "Rainfall"}, CutCase{"mean radius", "mean rad"}, CutCase{"", ""},
                      CutCase{"  T01", "  T01"},
                      CutCase{"Temp\xC3\xA9rature", "Temp\x82rat"},                // in the code page
                      CutCase{"\xC3\x85ngstr\xC3\xB6m", "\x8Fngstr\x94m"},          // in the code page
                      CutCase{"\xC5\x81\xC3\xB3""d\xC5\xBA", "L\xA2""dz"},          // nearest ASCII for what it lacks
                      CutCase{"e\xCC\x81t\xC3\xA9", "et\x82"},                       // a combining accent dropped
                      CutCase{"\xCE\xBC""m \xCE\xB2", "\xE6m \xE1"},                 // Greek mu and beta
                      CutCase{"a\tb\r\nc", "a b  c"},                                // controls are blanks
                      CutCase{"\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x94 x", "\"q\" - x"},
                      CutCase{"\xE2\x98\xBA\xE6\xB8\xA9\xE5\xBA\xA6", "???"},        // no screen symbols, no CJK
                      CutCase{"\xFF""ab", "?ab"}));                                  // ill-formed UTF-8

// The thirty features of a well-known breast cancer data set cut to 27 distinct names.
const Names kCancerFeatures = [] {
  Names names;
  for (const char* group : {"mean ", "", "worst "}) {
    for (const char* feature : {"radius", "texture", "perimeter", "area", "smoothness", "compactness", "concavity",
                                "concave points", "symmetry", "fractal dimension"}) {
      names.push_back(std::string(group) + feature + (std::string(group).empty() ? " error" : ""));
    }
  }
  return names;
}();

TEST(NamesForDefinitionFileTest, NamesThatCollideAfterCuttingAreSetApart) {
  const DefinitionNames names = NamesForDefinitionFile(kCancerFeatures, {"malignant", "benign"});
  EXPECT_EQ(std::set<std::string>(names.inputNames.begin(), names.inputNames.end()).size(), 30u);
  EXPECT_EQ(names.inputNames[5], "mean com");
  EXPECT_EQ(names.inputNames[6], "mean c~1");
  EXPECT_EQ(names.inputNames[7], "mean c~2");
  EXPECT_EQ(names.inputNames[25], "worst ~1");
  EXPECT_EQ(names.inputNames[26], "worst ~2");
  EXPECT_EQ(names.inputNames[27], "worst ~3");
  EXPECT_EQ(names.outputNames, (Names{"malignan", "benign"}));
  ASSERT_EQ(names.warnings.size(), 5u);
  EXPECT_EQ(names.warnings[0],
            "input 7 \"mean concavity\" is \"mean c~1\" in the definition file: cut to eight characters it is "
            "another input's name");
}

TEST(NamesForDefinitionFileTest, DuplicatesAreSetApartAndAnAliasTakesNoNameInUse) {
  const DefinitionNames names =
      NamesForDefinitionFile({"x", "sensor_a1", "sensor_a2", "x", "sensor~1", "sensor_a1"}, {"y", "y"});
  EXPECT_EQ(names.inputNames, (Names{"x~1", "sensor~2", "sensor~3", "x~2", "sensor~1", "sensor~4"}));
  EXPECT_EQ(names.outputNames, (Names{"y~1", "y~2"}));
  ASSERT_EQ(names.warnings.size(), 7u);
  EXPECT_EQ(names.warnings[0], "input 1 \"x\" is \"x~1\" in the definition file: another input has the same name");
  EXPECT_EQ(names.warnings[2],
            "input 3 \"sensor_a2\" is \"sensor~3\" in the definition file: cut to eight characters it is another "
            "input's name");
  EXPECT_EQ(names.warnings[6], "output 2 \"y\" is \"y~2\" in the definition file: another output has the same name");
}

// Names the network lacks are blank, and stay so.
TEST(NamesForDefinitionFileTest, MissingNamesStayBlank) {
  const DefinitionNames names = NamesForDefinitionFile({"a", "", ""}, {"", ""});
  EXPECT_EQ(names.inputNames, (Names{"a", "", ""}));
  EXPECT_EQ(names.outputNames, (Names{"", ""}));
  EXPECT_TRUE(names.warnings.empty());
}

TEST(NamesForDefinitionFileTest, NoNameLineHoldsMinimum) {
  const DefinitionNames names =
      NamesForDefinitionFile({"minimum", "a", "xxxxxmin", "imum", "Minimum2"}, {"minimum x"});
  EXPECT_EQ(names.inputNames, (Names{"Minimum", "a", "xxxxxMin", "imum", "Minimum2"}));
  EXPECT_EQ(names.outputNames, Names{"Minimum "});
  ASSERT_EQ(names.warnings.size(), 3u);
  EXPECT_EQ(names.warnings[0],
            "input 1 \"minimum\" is \"Minimum\" in the definition file: a name line holding \"minimum\" would end "
            "the names");
}

TEST(NamesForDefinitionFileTest, DuplicatesSetApartNeedNoMinimumAltered) {
  const DefinitionNames names = NamesForDefinitionFile({"aaaaamin", "imum", "aaaaamin", "x"}, {"o"});
  EXPECT_EQ(names.inputNames, (Names{"aaaaam~1", "imum", "aaaaam~2", "x"}));
}

TEST(NamesForDefinitionFileTest, AnAlterationThatMakesNamesAlikeIsSetApartToo) {
  const DefinitionNames names = NamesForDefinitionFile({"minimum", "Minimum"}, {"o"});
  EXPECT_EQ(names.inputNames, (Names{"Minimu~1", "Minimu~2"}));
  EXPECT_THAT(names.warnings[0], ::testing::EndsWith("it is another input's name, and a name line holding "
                                                     "\"minimum\" would end the names"));
}

}  // namespace
}  // namespace rlx::native
