#include "native_outputs/outputs.h"

#include <gtest/gtest.h>

#include "native_outputs/number_text.h"

namespace rlx::native_outputs {
namespace {

MeasuredNetwork TwoByOne() {
  MeasuredNetwork network;
  network.file = "dir/we\"ird,name.mtx";
  network.inputs = 2;
  network.hidden = 1;
  network.outputs = 1;
  network.sizes = {2, 1, 1};
  // As the readers give them: shown, so a definition file's "\x82" is already "é".
  network.inputNames = {"a,b", "\xC3\xA9t\xC2\xA2\"x\\"};
  network.outputNames = {""};
  network.relevance = {{0.5, 12345678.9}};
  network.signedSum = {{-0.5, 0.1}};
  network.share = {{100.0 * 0.5 / (0.5 + 12345678.9), 100.0 * 12345678.9 / (0.5 + 12345678.9)}};
  network.garson = {{40.0, 60.0}};
  return network;
}

TEST(OutputsTest, CsvQuotesFieldsAndShowsAnEmptyOutputNameAsItsHeading) {
  EXPECT_EQ(CsvRows(TwoByOne(), Measure::Relevance),
            "\"dir/we\"\"ird,name.mtx\",1,\"a,b\",1,OUT#1,0\r\n"
            "\"dir/we\"\"ird,name.mtx\",2,\"\xC3\xA9t\xC2\xA2\"\"x\\\",1,OUT#1,12345678\r\n");
  EXPECT_EQ(CsvRows(TwoByOne(), Measure::Signed).substr(0, 45), "\"dir/we\"\"ird,name.mtx\",1,\"a,b\",1,OUT#1,-0.5\r\n");
}

TEST(OutputsTest, CsvValuesAreTheWholeNumbersOrTheShortestDecimals) {
  struct Case {
    double value;
    Measure measure;
    const char* text;
  } cases[] = {
      {2.99, Measure::Relevance, "2"},        {-0.5, Measure::Relevance, "-1"},
      {-0.0, Measure::Relevance, "0"},        {999999999999999.5, Measure::Relevance, "999999999999999"},
      {1e20, Measure::Relevance, "100000000000000000000"}, {-1e15, Measure::Relevance, "-1000000000000000"},
      {0.1, Measure::Signed, "0.1"},          {-2.2250738585072014e-308, Measure::Signed, "-2.2250738585072014e-308"},
      {1e300, Measure::Share, "1e+300"},
  };
  for (const Case& c : cases) {
    MeasuredNetwork network;
    network.file = "n.mtx";
    network.inputs = network.outputs = network.hidden = 1;
    network.relevance = network.signedSum = network.share = {{c.value}};
    EXPECT_EQ(CsvRows(network, c.measure), std::string("n.mtx,1,,1,OUT#1,") + c.text + "\r\n") << c.value;
  }
}

TEST(OutputsTest, JsonEscapesAndCarriesEveryMeasure) {
  EXPECT_EQ(JsonLine(TwoByOne()),
            "{\"file\":\"dir/we\\\"ird,name.mtx\",\"inputs\":2,\"hidden\":1,\"outputs\":1,\"layers\":[2,1,1],"
            "\"inputNames\":[\"a,b\",\"\xC3\xA9t\xC2\xA2\\\"x\\\\\"],\"outputNames\":[\"\"],"
            "\"relevance\":[[0.5,12345678.9]],\"unrounded\":[[0.5,12345678.9]],\"signed\":[[-0.5,0.1]],"
            "\"share\":[[4.049999872830004e-06,99.99999595000013]],\"garson\":[[40,60]]}\n");
}

TEST(OutputsTest, JsonOfADeeperNetworkHasNoHiddenCountAndNoGarson) {
  MeasuredNetwork network = TwoByOne();
  network.sizes = {2, 1, 1, 1};
  network.garson.clear();
  const std::string json = JsonLine(network);
  EXPECT_NE(json.find("\"hidden\":null,\"outputs\":1,\"layers\":[2,1,1,1],"), std::string::npos) << json;
  EXPECT_NE(json.find("\"garson\":null}"), std::string::npos) << json;
}

// A file name is bytes; the JSON line and the picture must still be UTF-8, or nothing reads them.
TEST(OutputsTest, AFileNameThatIsNotUtf8IsMadeValidInJsonAndSvg) {
  MeasuredNetwork network = TwoByOne();
  network.file = "r\xE9seau.mtx";
  EXPECT_EQ(JsonLine(network).substr(0, 22), "{\"file\":\"r\xEF\xBF\xBDseau.mtx\"");
  const std::string svg = SvgPicture(network, Measure::Relevance);
  EXPECT_NE(svg.find("(r\xEF\xBF\xBDseau.mtx)"), std::string::npos);
  EXPECT_EQ(svg.find("r\xE9s"), std::string::npos);
}

TEST(OutputsTest, NumbersReadBackToTheSameDouble) {
  EXPECT_EQ(ShortestDecimal(0.1), "0.1");
  EXPECT_EQ(ShortestDecimal(1e300), "1e+300");
  EXPECT_EQ(WholeDigits(9999.99), "9999");
  EXPECT_EQ(WholeDigits(123456789.5), "123456789");
}

TEST(OutputsTest, SvgLabelsEveryNameAndEscapesIt) {
  const std::string svg = SvgPicture(TwoByOne(), Measure::Relevance);
  EXPECT_NE(svg.find(">a,b</text>"), std::string::npos);
  EXPECT_NE(svg.find(">\xC3\xA9t\xC2\xA2&quot;x\\</text>"), std::string::npos);
  EXPECT_NE(svg.find(">OUT#1</text>"), std::string::npos);
}

}  // namespace
}  // namespace rlx::native_outputs
