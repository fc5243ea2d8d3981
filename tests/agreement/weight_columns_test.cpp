// The weight file's columns read back by the program's own number reader.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "native/weight_columns.h"
#include "program/parse_number.h"

namespace rlx::native {
namespace {

// The place value of the last digit a column shows: 10^-2 for "-7.24", 10^-6 for "12E-6".
double UnitOfLastDigit(const std::string& column) {
  const size_t e = column.find('E');
  const std::string mantissa = column.substr(0, e);
  const size_t point = mantissa.find('.');
  const double decimals = point == std::string::npos ? 0.0 : static_cast<double>(mantissa.size() - point - 1);
  const double exponent = e == std::string::npos ? 0.0 : std::stod(column.substr(e + 1));
  return std::pow(10.0, exponent - decimals);
}

// The program's own number reader reads every column back as ColumnValue does, and the column
// is never further from the weight than half a unit of its last digit.
TEST(WeightColumnTextTest, TheProgramReadsEveryColumnBackAsWritten) {
  std::mt19937_64 random(20);
  std::uniform_real_distribution<double> exponent(-320.0, 307.0), mantissa(-10.0, 10.0);
  for (int k = 0; k < 20'000; ++k) {
    const double weight = mantissa(random) * std::pow(10.0, k % 2 == 0 ? exponent(random) : exponent(random) / 50.0);
    const std::optional<std::string> column = WeightColumnText(weight);
    ASSERT_TRUE(column) << weight;
    ASSERT_EQ(column->size(), 7u);
    ASSERT_EQ(column->front(), ' ');
    const double value = ColumnValue(*column);
    ASSERT_EQ(program::ParseNumber(*column), value) << *column;
    if (value != 0.0) {
      ASSERT_LE(std::fabs(value - weight), 0.5 * UnitOfLastDigit(*column) * (1 + 1e-12)) << weight << *column;
    }
  }
}

}  // namespace
}  // namespace rlx::native
