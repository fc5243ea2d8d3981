// Both pictures stay readable however large the network: no label below 8 pixels, none over
// another or beyond the picture, the heat map's legend as tall as the map and ending at the
// values the tables show, to its labels' digits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "native_outputs/number_text.h"
#include "native_outputs/outputs.h"
#include "native_outputs/summary_outputs.h"
#include "native_outputs/svg_text.h"

namespace rlx::native_outputs {
namespace {

struct Box {
  double left, top, right, bottom;
  std::string text;
};

// Each <text>'s box in DejaVu Sans Mono: 0.602 em a character, 0.76 em above the baseline and
// 0.24 em below; the size from an enclosing group, else the picture's.
std::vector<Box> LabelBoxes(const std::string& svg, int& smallestSize) {
  std::vector<Box> boxes;
  const std::regex text(
      R"re(<text x="(-?\d+)" y="(-?\d+)" text-anchor="(\w+)"( transform="rotate\(-90 [-\d]+ [-\d]+\)")?>([^<]*)</text>)re");
  smallestSize = 1000;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const size_t groupStart = svg.rfind("<g ", static_cast<size_t>(m.position(0)));
    const bool inLargeGroup = groupStart != std::string::npos && svg.find("</g>", groupStart) > static_cast<size_t>(m.position(0)) &&
                              svg.compare(groupStart, 17, "<g font-size=\"14\"") == 0;
    const double size = inLargeGroup ? 14 : 11;
    smallestSize = std::min(smallestSize, static_cast<int>(size));
    std::string shown = std::regex_replace(m[5].str(), std::regex("&[a-z]+;"), "_");
    size_t characters = 0;
    for (char c : shown) characters += (c & 0xC0) != 0x80 ? 1 : 0;
    const double width = static_cast<double>(characters) * 0.602 * size;
    const double x = std::stod(m[1].str()), y = std::stod(m[2].str());
    const double start = m[3] == "end" ? x - width : m[3] == "middle" ? x - width / 2 : x;
    if (m[4].matched) {  // turned upright: the text runs up from its point
      boxes.push_back({x - 0.76 * size, y - (start - x) - width, x + 0.24 * size, y - (start - x), shown});
    } else {
      boxes.push_back({start, y - 0.76 * size, start + width, y + 0.24 * size, shown});
    }
  }
  return boxes;
}

void ExpectReadable(const std::string& svg) {
  std::smatch size;
  ASSERT_TRUE(std::regex_search(svg, size, std::regex(R"re(width="(\d+)" height="(\d+)")re")));
  const double width = std::stod(size[1].str()), height = std::stod(size[2].str());
  int smallest = 0;
  const std::vector<Box> boxes = LabelBoxes(svg, smallest);
  ASSERT_FALSE(boxes.empty());
  EXPECT_GE(smallest, 8);
  for (size_t a = 0; a < boxes.size(); ++a) {
    EXPECT_TRUE(boxes[a].left >= 0 && boxes[a].top >= 0 && boxes[a].right <= width && boxes[a].bottom <= height)
        << "outside the picture: " << boxes[a].text;
    for (size_t b = a + 1; b < boxes.size(); ++b) {
      const bool apart = boxes[a].right <= boxes[b].left || boxes[b].right <= boxes[a].left ||
                         boxes[a].bottom <= boxes[b].top || boxes[b].bottom <= boxes[a].top;
      EXPECT_TRUE(apart) << "\"" << boxes[a].text << "\" overlaps \"" << boxes[b].text << "\"";
    }
  }
}

// Weights that fall off from the middle of a square image, as a digit classifier's do.
MeasuredNetwork ImageNetwork(int side, int outputs, bool longOutputNames) {
  MeasuredNetwork network;
  network.file = "examples/DIGITS.mtx";
  network.baseName = "DIGITS";
  network.stampLine = "DIGITS: 12-21-2026 @ 10:30:00";
  network.inputs = side * side;
  network.hidden = 16;
  network.outputs = outputs;
  for (int i = 0; i < network.inputs; ++i) network.inputNames.push_back("px" + std::to_string(i));
  for (int o = 0; o < outputs; ++o) {
    network.outputNames.push_back(longOutputNames ? "the digit " + std::to_string(o) + " ahead" : "d" + std::to_string(o));
  }
  const double middle = (side - 1) / 2.0;
  for (int o = 0; o < outputs; ++o) {
    std::vector<double>& row = network.relevance.emplace_back();
    std::vector<double>& signedRow = network.signedSum.emplace_back();
    for (int i = 0; i < network.inputs; ++i) {
      const double r = i / side - middle, c = i % side - middle;
      row.push_back(1000 * std::exp(-(r * r + c * c) / 50) * (1 + 0.1 * ((i * 7 + o * 13) % 10)) + 0.25);
      signedRow.push_back(row.back() * (((i + o) % 3) - 1));
    }
  }
  for (const std::vector<double>& row : network.relevance) {
    double total = 0;
    for (double value : row) total += value;
    std::vector<double>& shareRow = network.share.emplace_back();
    for (double value : row) shareRow.push_back(100 * value / total);
  }
  return network;
}

TEST(SvgReadabilityTest, HeatMapsOfManyInputsAndTenOutputsHaveNoLabelOverAnother) {
  for (bool longNames : {false, true}) {
    for (int side : {3, 7, 28}) {
      const MeasuredNetwork network = ImageNetwork(side, 10, longNames);
      for (Measure measure : {Measure::Relevance, Measure::Signed, Measure::Share}) {
        SCOPED_TRACE(std::to_string(side * side) + " inputs, measure " + std::to_string(static_cast<int>(measure)));
        ExpectReadable(SvgPicture(network, measure));
      }
    }
  }
}

TEST(SvgReadabilityTest, ManyInputsShowTheStrongestByNameAndTheRestInOneRow) {
  const std::string svg = SvgPicture(ImageNetwork(28, 10, false), Measure::Relevance);
  EXPECT_NE(svg.find(">px406</text>"), std::string::npos);  // the middle of the image
  EXPECT_EQ(svg.find(">px0</text>"), std::string::npos);    // a corner
  EXPECT_NE(svg.find(">the other 744: largest</text>"), std::string::npos);
  EXPECT_NE(svg.find("The 40 strongest of 784 inputs"), std::string::npos);
}

// Whether a label is one of the %.1g to %.6g forms of a value.
bool IsAFormOf(const std::string& label, double value) {
  for (int digits = 1; digits <= 6; ++digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (label == text) return true;
  }
  return false;
}

// The legend's two end labels: the <text>s beside the bar, top first.
std::vector<std::string> LegendEnds(const std::string& svg) {
  std::smatch bar;
  if (!std::regex_search(svg, bar, std::regex(R"re(<rect x="(\d+)" y="\d+" width="(\d+)" height="(\d+)" fill="url\(#scale\)")re"))) return {};
  const std::string x = std::to_string(std::stoi(bar[1].str()) + std::stoi(bar[2].str()) + 6);
  std::vector<std::string> labels;
  const std::regex label("<text x=\"" + x + "\" y=\"\\d+\" text-anchor=\"start\">([^<]*)</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator(); ++it) {
    labels.push_back((*it)[1].str());
  }
  return labels;
}

// The legend's ends are the smallest and the largest value the tables show, to a label's digits.
TEST(SvgReadabilityTest, TheLegendsEndsAreValuesTheTableShows) {
  const MeasuredNetwork network = ImageNetwork(7, 3, false);
  for (Measure measure : {Measure::Relevance, Measure::Signed, Measure::Share}) {
    const std::string csv = CsvRows(network, measure);
    double low = INFINITY, high = -INFINITY;
    for (size_t at = 0; at < csv.size();) {
      const size_t end = csv.find("\r\n", at);
      const double value = std::stod(csv.substr(csv.rfind(',', end) + 1, end - csv.rfind(',', end) - 1));
      low = std::min(low, value);
      high = std::max(high, value);
      at = end + 2;
    }
    const std::vector<std::string> ends = LegendEnds(SvgPicture(network, measure));
    ASSERT_GE(ends.size(), 2u);
    EXPECT_TRUE(IsAFormOf(ends[0], high)) << ends[0] << " for " << high;
    EXPECT_TRUE(IsAFormOf(ends[1], low)) << ends[1] << " for " << low;
  }
}

TEST(SvgReadabilityTest, ScaleLabelsAreTheShortestFormsThatKeepNeighboursApart) {
  struct Case {
    std::vector<double> values;
    std::vector<std::string> labels;
  } cases[] = {
      {{0.0, 217.20664599999998}, {"0", "217"}},
      {{217.2, 217.9}, {"217", "218"}},
      {{0.1, 0.11}, {"0.1", "0.11"}},
      {{0.5, 0.500001}, {"0.5", "0.500001"}},
      {{1.0, 1.0000001}, {"1", "1"}},  // six digits are the most a label shows
      {{-163.25, 0.0, 135.75}, {"-163", "0", "136"}},
      {{3.0, 3.0}, {"3", "3"}},
      {{123456.0, 0.0}, {"1e+05", "0"}},
      {{1e-7, 0.0}, {"1e-07", "0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScaleLabels(c.values), c.labels) << c.labels.front();
}

// An iris-like network: 4 inputs, 3 outputs.
MeasuredNetwork FourByThree() {
  MeasuredNetwork network;
  network.file = "IRIS.mtx";
  network.baseName = "IRIS";
  network.inputs = 4;
  network.hidden = 2;
  network.outputs = 3;
  network.inputNames = {"SepalLen", "SepalWid", "PetalLen", "PetalWid"};
  network.outputNames = {"setosa", "versicol", "virginic"};
  network.relevance = {{110.5, 60.25, 90.0, 30.125}, {20.5, 80.0, 55.0, 140.75}, {35.0, 45.5, 10.0, 95.0}};
  network.signedSum = {{-110.5, 60.25, 9.0, -30.125}, {20.5, -80.0, 55.0, 140.75}, {-35.0, 45.5, -10.0, 95.0}};
  network.share = {{37.5, 20.5, 30.5, 11.5}, {7.0, 27.5, 18.5, 47.0}, {19.0, 24.5, 5.5, 51.0}};
  return network;
}

// Of an SVG, the legend bar's height and the map's: the cells' rows.
std::pair<int, int> LegendAndMapHeights(const std::string& svg) {
  std::smatch bar;
  EXPECT_TRUE(std::regex_search(svg, bar, std::regex(R"re(height="(\d+)" fill="url\(#scale\)")re")));
  std::set<int> rows;
  const std::regex cell(R"re(<rect x="\d+" y="(\d+)" width="\d+" height="(\d+)" fill="#)re");
  int cellHeight = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), cell); it != std::sregex_iterator(); ++it) {
    rows.insert(std::stoi((*it)[1].str()));
    cellHeight = std::stoi((*it)[2].str());
  }
  return {std::stoi(bar[1].str()), static_cast<int>(rows.size()) * cellHeight};
}

TEST(SvgReadabilityTest, TheLegendIsAsTallAsTheMapOrAsItsLabelsNeed) {
  struct Case {
    int inputs;
    Measure measure;
    int legend;  // 0: the map's height
  } cases[] = {
      {4, Measure::Relevance, 0}, {4, Measure::Signed, 0}, {4, Measure::Share, 0},
      {1, Measure::Relevance, 19},  // two labels, 8 pixels apart
      {1, Measure::Signed, 38},     // and the 0 between them
  };
  for (const Case& c : cases) {
    MeasuredNetwork network = FourByThree();
    network.inputs = c.inputs;
    for (auto* table : {&network.relevance, &network.signedSum, &network.share}) {
      for (auto& row : *table) row.resize(static_cast<size_t>(c.inputs));
    }
    const std::string svg = SvgPicture(network, c.measure);
    const auto [legend, map] = LegendAndMapHeights(svg);
    SCOPED_TRACE(std::to_string(c.inputs) + " inputs, measure " + std::to_string(static_cast<int>(c.measure)));
    EXPECT_EQ(legend, c.legend == 0 ? map : c.legend);
    EXPECT_LT(legend, 4 * map);
    ExpectReadable(svg);
  }
}

SummaryReport ImageTrainings(int side, int outputs) {
  std::vector<MeasuredNetwork> networks;
  std::vector<native::MeasureTable> values;
  for (int k = 0; k < 5; ++k) {
    MeasuredNetwork network = ImageNetwork(side, outputs, k % 2 == 0);
    network.file = "runs/D" + std::to_string(k) + ".mtx";
    native::MeasureTable& table = values.emplace_back(native::MeasureTable{static_cast<size_t>(outputs),
                                                                            static_cast<size_t>(side * side), {}});
    for (const auto& row : network.share) {
      for (size_t i = 0; i < row.size(); ++i) table.values.push_back(row[i] * (1 + 0.05 * static_cast<double>((i + static_cast<size_t>(k)) % 4)));
    }
    networks.push_back(std::move(network));
  }
  return SummaryOfNetworks(networks, "share", values);
}

TEST(SvgReadabilityTest, SummariesOfManyInputsAndTenOutputsHaveNoLabelOverAnother) {
  for (int side : {1, 4, 28}) {
    for (int outputs : {1, 3, 10}) {
      SCOPED_TRACE(std::to_string(side * side) + " inputs, " + std::to_string(outputs) + " outputs");
      ExpectReadable(SummarySvg(ImageTrainings(side, outputs)));
    }
  }
}

}  // namespace
}  // namespace rlx::native_outputs
