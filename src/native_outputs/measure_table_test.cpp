#include "native_outputs/measure_table.h"

#include <gtest/gtest.h>

#include "native_outputs/format_table.h"
#include "native_outputs/measured_network.h"
#include "native/measures.h"

namespace rlx::native_outputs {
namespace {

// A name the parser takes back is the row's own: no two rows share a name.
TEST(MeasureTableTest, EveryNameLeadsBackToItsRow) {
  for (const MeasureRow& row : kMeasureTable) {
    ASSERT_NE(MeasureNamed(row.name), nullptr) << row.name;
    EXPECT_EQ(MeasureNamed(row.name)->measure, row.measure) << row.name;
    EXPECT_EQ(std::string(MeasureName(row.measure)), row.name);
  }
  for (const FormatRow& row : kFormatTable) {
    ASSERT_NE(FormatNamed(row.name), nullptr) << row.name;
    EXPECT_EQ(FormatNamed(row.name)->format, row.format) << row.name;
  }
  EXPECT_EQ(MeasureNamed("Relevance"), nullptr);
  EXPECT_EQ(FormatNamed(""), nullptr);
}

// Each measure has values of its own: a measure from data is never shown as the relevance.
TEST(MeasureTableTest, EachMeasureShowsItsOwnValues) {
  MeasuredNetwork network;
  network.relevance = {{1.0}};
  network.signedSum = {{-1.0}};
  network.gradient = {{0.5}};
  for (const MeasureRow& row : kMeasureTable) {
    const bool relevance = row.measure == Measure::Relevance || row.measure == Measure::Unrounded;
    if (!relevance) {
      EXPECT_NE(ValuesOf(network, row.measure), network.relevance) << row.name;
    }
  }
  EXPECT_EQ(ValuesOf(network, Measure::Gradient), network.gradient);
  EXPECT_EQ(ValuesOf(network, Measure::Unrounded), network.relevance);
  EXPECT_EQ(ValuesOf(network, Measure::Signed), network.signedSum);
}

}  // namespace
}  // namespace rlx::native_outputs
