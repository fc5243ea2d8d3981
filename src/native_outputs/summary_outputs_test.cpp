#include "native_outputs/summary_outputs.h"

#include <gtest/gtest.h>

namespace rlx::native_outputs {
namespace {

MeasuredNetwork Training(const std::string& file, bool named) {
  MeasuredNetwork network;
  network.file = file;
  network.inputs = 2;
  network.hidden = 1;
  network.outputs = 1;
  if (named) {
    network.inputNames = {"rain", "a,b"};
    network.outputNames = {"crops"};
  }
  return network;
}

native::MeasureTable Values(double first, double second) { return {1, 2, {first, second}}; }

// Relevance (1 3) and (3 3): means 2 and 3, deviations sqrt(2) and 0; ranks (2 1) and (1.5 1.5);
// rank sums 3.5 and 2.5 about 3 give S = 0.5, the tie T = 6: W = 12 x 0.5 / (4 x 6 - 2 x 6).
SummaryReport TwoTrainings() {
  return SummaryOfNetworks({Training("A.mtx", false), Training("B.mtx", true)}, "relevance",
                           {Values(1, 3), Values(3, 3)});
}

TEST(SummaryOutputsTest, CsvHasOneRowPerOutputAndInputWithTheNamesOfTheNamedTraining) {
  EXPECT_EQ(SummaryCsv(TwoTrainings()),
            "measure,input,name,output,outputName,networks,mean,sd,min,max,meanRank,kendallW\r\n"
            "relevance,1,rain,1,crops,2,2,1.4142135623730951,1,3,1.75,0.5\r\n"
            "relevance,2,\"a,b\",1,crops,2,3,0,3,3,1.25,0.5\r\n");
}

TEST(SummaryOutputsTest, JsonHoldsEveryTableByOutputThenInput) {
  EXPECT_EQ(SummaryJson(TwoTrainings()),
            "{\"measure\":\"relevance\",\"networks\":2,\"files\":[\"A.mtx\",\"B.mtx\"],\"inputs\":2,\"outputs\":1,"
            "\"inputNames\":[\"rain\",\"a,b\"],\"outputNames\":[\"crops\"],\"mean\":[[2,3]],"
            "\"sd\":[[1.4142135623730951,0]],\"min\":[[1,3]],\"max\":[[3,3]],\"meanRank\":[[1.75,1.25]],"
            "\"kendallW\":[0.5]}\n");
}

TEST(SummaryOutputsTest, FiguresWithoutAValueAreEmptyInCsvAndNullInJson) {
  const SummaryReport one = SummaryOfNetworks({Training("A.mtx", false)}, "share", {Values(25, 75)});
  EXPECT_EQ(SummaryCsv(one).substr(SummaryCsv(one).find("\r\n") + 2),
            "share,1,,1,OUT#1,1,25,,25,25,2,\r\nshare,2,,1,OUT#1,1,75,,75,75,1,\r\n");
  const std::string json = SummaryJson(one);
  EXPECT_NE(json.find("\"inputNames\":[\"\",\"\"],\"outputNames\":[\"\"]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"sd\":[[null,null]]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"kendallW\":[null]}"), std::string::npos) << json;
}

TEST(SummaryOutputsTest, TheFirstDisagreementNamesBothFiles) {
  MeasuredNetwork other = Training("C.mtx", true);
  other.inputNames[1] = "wind";
  EXPECT_EQ(SummaryDisagreement({Training("A.mtx", false), Training("B.mtx", true), other}),
            "C.mtx names input 2 \"wind\" where B.mtx names it \"a,b\"");
  EXPECT_EQ(SummaryDisagreement({Training("A.mtx", false), Training("B.mtx", true)}), "");
}

TEST(SummaryOutputsTest, SvgShowsEachOutputsInputsByMeanWithTheirRange) {
  const std::string svg = SummarySvg(TwoTrainings());
  EXPECT_LT(svg.find(">a,b</text>"), svg.find(">rain</text>"));  // mean 3 before mean 2
  EXPECT_NE(svg.find("rain: mean 2, minimum 1, maximum 3"), std::string::npos);
  EXPECT_NE(svg.find("Kendall's W 0.5"), std::string::npos);
  EXPECT_NE(svg.find("relevance over 2 trainings"), std::string::npos);
}

}  // namespace
}  // namespace rlx::native_outputs
