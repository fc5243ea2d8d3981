// The measures from data in the tables: the measure's column, permutation's rows, the profile's
// own columns, and the JSON keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "native_outputs/outputs.h"

namespace rlx::native_outputs {
namespace {

using ::testing::HasSubstr;

MeasuredNetwork TwoByTwo() {
  MeasuredNetwork network;
  network.file = "n.onnx";
  network.inputs = 2;
  network.outputs = 2;
  network.sizes = {2, 3, 2};
  network.hidden = 3;
  network.inputNames = {"a", "b"};
  network.outputNames = {"no", "yes"};
  network.relevance = network.signedSum = network.share = network.garson = {{1, 2}, {3, 4}};
  network.gradient = {{-0.5, 0.25}, {0.5, -0.25}};
  network.permutation = PermutationValues{"accuracy", 0.75, {0.125, 0}, {0.01, 0}};
  network.permutationByOutput = {{0.125, 0}, {0.125, 0}};
  return network;
}

TEST(DataOutputsTest, SeveralMeasuresNameTheirRowsAndPermutationJoinsTheOutputs) {
  Options options;
  options.measures = {Measure::Gradient, Measure::Permutation};
  std::string csv = CsvHeaderFor(options);
  AppendCsvTable(csv, TwoByTwo(), options);
  EXPECT_EQ(csv,
            "measure,file,input,name,output,outputName,value\r\n"
            "gradient,n.onnx,1,a,1,no,-0.5\r\ngradient,n.onnx,1,a,2,yes,0.5\r\n"
            "gradient,n.onnx,2,b,1,no,0.25\r\ngradient,n.onnx,2,b,2,yes,-0.25\r\n"
            "permutation,n.onnx,1,a,,accuracy,0.125\r\npermutation,n.onnx,2,b,,accuracy,0\r\n");
  options.measures = {Measure::Permutation};
  EXPECT_EQ(CsvHeaderFor(options), "file,input,name,output,outputName,value\r\n");
}

TEST(DataOutputsTest, TheProfileHasItsOwnColumns) {
  Options options;
  options.measures = {Measure::Profile};
  MeasuredNetwork network = TwoByTwo();
  network.outputs = 1;
  network.outputNames = {"y"};
  network.profile = ProfileValues{2, {0, 0.2, 0.4, 0.6, 0.8, 1}, {{-1, 1}, {0, 2}}, std::vector<double>(24)};
  network.profile->value[1] = 0.5;  // input 1, group 0, output 1, point 2
  std::string csv = CsvHeaderFor(options);
  AppendCsvTable(csv, network, options);
  EXPECT_THAT(csv, ::testing::StartsWith("file,input,name,group,x,output,outputName,value\r\n"
                                         "n.onnx,1,a,0,-1,1,y,0\r\nn.onnx,1,a,0,1,1,y,0.5\r\nn.onnx,1,a,0.2,-1,1,y,0\r\n"));
  EXPECT_THAT(csv, HasSubstr("\r\nn.onnx,2,b,1,2,1,y,0\r\n"));
  EXPECT_THAT(JsonLine(network), HasSubstr(",\"profile\":{\"quantiles\":[0,0.2,0.4,0.6,0.8,1],\"x\":[[-1,1],[0,2]],"
                                           "\"value\":[[[[0,0.5]],[[0,0]],"));
}

TEST(DataOutputsTest, JsonKeepsTheWeightMeasuresAndAddsThoseFromData) {
  MeasuredNetwork network = TwoByTwo();
  network.agreement = AgreementValues{{"relevance", "gradient"}, {{1.5, 1.5}, {1, 2}}, {std::nullopt, 1.0}};
  const std::string json = JsonLine(network);
  EXPECT_THAT(json, HasSubstr("\"garson\":[[1,2],[3,4]],\"gradient\":[[-0.5,0.25],[0.5,-0.25]],"
                              "\"permutation\":{\"score\":\"accuracy\",\"baseline\":0.75,\"mean\":[0.125,0],\"sd\":[0.01,0]},"
                              "\"agreement\":{\"measures\":[\"relevance\",\"gradient\"],\"meanRank\":[[1.5,1.5],[1,2]],"
                              "\"kendallW\":[null,1]}}\n"));
  EXPECT_EQ(json.find("sensitivity"), std::string::npos);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(DataOutputsTest, PicturesOfTheProfileAndOfSeveralMeasures) {
  MeasuredNetwork network = TwoByTwo();
  network.profile = ProfileValues{2, {0, 0.2, 0.4, 0.6, 0.8, 1}, {{-1, 1}, {0, 2}}, std::vector<double>(48, 0.5)};
  Options options;
  options.measures = {Measure::Profile};
  const std::string profile = SvgPicture(network, options);
  EXPECT_EQ(Count(profile, "<polyline"), 2u * 6 * 2);  // inputs x groups x outputs
  EXPECT_EQ(Count(profile, ">quantile "), 6u);
  EXPECT_THAT(profile, HasSubstr(">yes<"));  // the outputs' dashes named

  network.agreement = AgreementValues{{"relevance", "gradient"}, {{1.5, 1.5}, {1, 2}}, {std::nullopt, 1.0}};
  options.measures = {Measure::Relevance, Measure::Gradient, Measure::Permutation};
  const std::string maps = SvgPicture(network, options);
  EXPECT_EQ(Count(maps, "<svg"), 4u);  // the picture and its three maps
  EXPECT_EQ(Count(maps, "<?xml"), 1u);
  EXPECT_THAT(maps, HasSubstr(">Kendall's W<"));
  EXPECT_THAT(maps, HasSubstr(">none<"));  // output 1's W
}

}  // namespace
}  // namespace rlx::native_outputs
