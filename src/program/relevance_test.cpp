#include "program/relevance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "program_test_support/program_over_files.h"
#include "program/weight_file.h"

namespace rlx::program {
namespace {

class RelevanceTest : public ::testing::Test, public ProgramOverFiles {
 protected:
  std::optional<int> Create(int inputs, int hidden, int outputs) {
    program.network.nInputs = static_cast<int16_t>(inputs);
    program.network.nHidden = static_cast<int16_t>(hidden);
    program.network.nOutputs = static_cast<int16_t>(outputs);
    return FailureOf([&] { CreateEvaluationArrays(program); });
  }

  // The worked example: 2 inputs, 2 hidden units, 1 output.
  void SetUpExample(double signs[6]) {
    ASSERT_EQ(Create(2, 2, 1), std::nullopt);
    program.network.weightsIH(1, 1) = 1 * signs[0];
    program.network.weightsIH(1, 2) = 2 * signs[1];
    program.network.weightsIH(2, 1) = 0.5 * signs[2];
    program.network.weightsIH(2, 2) = 3 * signs[3];
    program.network.weightsHO(1, 1) = 4 * signs[4];
    program.network.weightsHO(1, 2) = 2 * signs[5];
  }

  // Reads and computes a whole weight file as the cycle does.
  std::vector<double> Evaluate(const std::string& contents) {
    OpenOnChannel1("NET.MTX", contents);
    ReadLayerSizes(program);
    CreateEvaluationArrays(program);
    ReadWeightBlocks(program);
    ComputeRelevance(program);
    std::vector<double> values;
    for (int o = 1; o <= program.network.nOutputs; ++o) {
      for (int i = 1; i <= program.network.nInputs; ++i) values.push_back(program.network.relevance(o, i));
    }
    return values;
  }
};

TEST_F(RelevanceTest, SumsTheMagnitudesOverTheHiddenUnitsWhateverTheSigns) {
  for (int mask = 0; mask < 64; ++mask) {
    double signs[6];
    for (int k = 0; k < 6; ++k) signs[k] = (mask >> k & 1) != 0 ? -1.0 : 1.0;
    SetUpExample(signs);
    ComputeRelevance(program);
    EXPECT_EQ(program.network.relevance(1, 1), 5.0) << "sign mask " << mask;   // 1 x 4 + 0.5 x 2
    EXPECT_EQ(program.network.relevance(1, 2), 14.0) << "sign mask " << mask;  // 2 x 4 + 3 x 2
  }
}

TEST_F(RelevanceTest, WithoutHiddenUnitsEveryRelevanceIsZero) {
  ASSERT_EQ(Create(3, 0, 2), std::nullopt);
  ComputeRelevance(program);
  for (int o = 1; o <= 2; ++o) {
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(program.network.relevance(o, i), 0.0);
  }
}

struct LimitCase {
  int inputs, hidden, outputs;
  std::optional<int> failure;
  uint16_t step = 0;  // the array that refuses: 1 weightsIH, 2 weightsHO, 3 relevance
};

void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.inputs << " inputs, " << c.hidden << " hidden, " << c.outputs << " outputs";
}

class ArrayLimitTest : public RelevanceTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ArrayLimitTest, RefusesNegativeBoundsAndArraysOver64KiB) {
  const LimitCase& c = GetParam();
  EXPECT_EQ(Create(c.inputs, c.hidden, c.outputs), c.failure);
  if (c.failure) {
    EXPECT_EQ(program.location.unit, unit::kRelevance);
    EXPECT_EQ(program.location.step, c.step);
    return;
  }
  // Accepted sizes give all five arrays, every element there to be written.
  const WeightArrays& network = program.network;
  for (const NumericArray* array : {&network.weightsIH, &network.weightsHO, &network.relevance}) {
    EXPECT_EQ(array->values.size(), static_cast<size_t>((array->bound1 + 1) * (array->bound2 + 1)));
  }
  EXPECT_EQ(network.weightsIH.bound1, c.hidden);
  EXPECT_EQ(network.weightsIH.bound2, c.inputs);
  EXPECT_EQ(network.weightsHO.bound1, c.outputs);
  EXPECT_EQ(network.weightsHO.bound2, c.hidden);
  EXPECT_EQ(network.relevance.bound1, c.outputs);
  EXPECT_EQ(network.relevance.bound2, c.inputs);
  EXPECT_EQ(network.inputNames.size(), static_cast<size_t>(c.inputs) + 1);
  EXPECT_EQ(network.outputNames.size(), static_cast<size_t>(c.outputs) + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ArrayLimitTest,
    ::testing::Values(LimitCase{1023, 7, 1, std::nullopt}, LimitCase{1024, 7, 1, 9, 1},
                      LimitCase{818, 9, 9, std::nullopt}, LimitCase{819, 1, 9, 9, 3}, LimitCase{819, 9, 9, 9, 1},
                      LimitCase{7, 1023, 7, std::nullopt}, LimitCase{7, 1024, 0, 9, 1},
                      LimitCase{0, 0, 0, std::nullopt}, LimitCase{-1, 2, 1, 9, 1}, LimitCase{2, -1, 1, 9, 1},
                      LimitCase{2, 2, -1, 9, 2}, LimitCase{-1, 0, 0, 9, 1},
                      LimitCase{32767, 32767, 9, 9, 1}, LimitCase{-32768, -32768, -32768, 9, 1}));

TEST_F(RelevanceTest, NewArraysHoldZerosAndEmptyNamesWithTheNewBounds) {
  ASSERT_EQ(Create(8, 3, 2), std::nullopt);
  program.network.weightsIH(3, 8) = 1;
  program.network.weightsHO(2, 3) = 1;
  program.network.relevance(2, 8) = 1;
  program.network.inputNames[8] = "old";
  program.network.outputNames[2] = "old";

  ASSERT_EQ(Create(5, 2, 1), std::nullopt);
  EXPECT_EQ(program.network.weightsIH.bound1, 2);
  EXPECT_EQ(program.network.weightsIH.bound2, 5);
  EXPECT_EQ(program.network.weightsHO.bound1, 1);
  EXPECT_EQ(program.network.weightsHO.bound2, 2);
  EXPECT_EQ(program.network.relevance.bound1, 1);
  EXPECT_EQ(program.network.relevance.bound2, 5);
  const WeightArrays& network = program.network;
  for (const NumericArray* array : {&network.weightsIH, &network.weightsHO, &network.relevance}) {
    EXPECT_EQ(array->values, std::vector<double>(static_cast<size_t>((array->bound1 + 1) * (array->bound2 + 1)), 0.0));
  }
  EXPECT_EQ(program.network.inputNames, std::vector<std::string>(6));
  EXPECT_EQ(program.network.outputNames, std::vector<std::string>(2));
}

TEST_F(RelevanceTest, AFileAfterALargerOneGivesWhatItGivesFirst) {
  const std::string smaller =
      "weights 0 3 5 1 1 \r\n      1      2      3      4      5\r\nsep\r\n    0.5\r\n";
  const std::string larger =
      "weights 0 3 8 2 1 \r\n"
      "      9      9      9      9      9      9      9      9\r\n"
      "      7      7      7      7      7      7      7      7\r\nsep\r\n      3      3\r\n";
  const std::vector<double> first = Evaluate(smaller);
  EXPECT_EQ(first, (std::vector<double>{0.5, 1, 1.5, 2, 2.5}));
  Evaluate(larger);
  EXPECT_EQ(Evaluate(smaller), first);
}

TEST_F(RelevanceTest, AProductOrSumBeyondTheDoubleRangeIsAnOverflow) {
  double plus[6] = {1, 1, 1, 1, 1, 1};
  SetUpExample(plus);
  program.network.weightsIH(1, 1) = -1e200;
  program.network.weightsHO(1, 1) = 1e200;
  EXPECT_EQ(FailureOf([&] { ComputeRelevance(program); }), 6);

  SetUpExample(plus);
  program.network.weightsIH(1, 1) = program.network.weightsIH(2, 1) = 1.7e308;
  program.network.weightsHO(1, 1) = program.network.weightsHO(1, 2) = 1;
  EXPECT_EQ(FailureOf([&] { ComputeRelevance(program); }), 6);
  EXPECT_EQ(program.location.unit, unit::kRelevance);
}

TEST(ObtainStorageTest, ALackOfMemoryIsOutOfMemory) {
  EXPECT_EQ(FailureOf([] { ObtainStorage([] { throw std::bad_alloc(); }); }), 7);
  EXPECT_EQ(FailureOf([] { ObtainStorage([] {}); }), std::nullopt);
}

// One input, one output, two hidden units: relevance = a1 x b1 + a2 x b2, read from the file's
// texts. Each row's sum lands next to a whole number, where plain double arithmetic rounds to the
// other side of it, so the report would show a different whole number.
struct PrecisionCase {
  const char *a1, *b1, *a2, *b2;
  double relevance;
  double wholePart;
};

void PrintTo(const PrecisionCase& c, std::ostream* os) {
  *os << c.a1 << " x " << c.b1 << " + " << c.a2 << " x " << c.b2;
}

class RelevancePrecisionTest : public RelevanceTest, public ::testing::WithParamInterface<PrecisionCase> {};

TEST_P(RelevancePrecisionTest, SumsInExtendedPrecision) {
  const PrecisionCase& c = GetParam();
  auto column = [](const char* text) { return std::string(7 - std::string(text).size(), ' ') + text; };
  const std::vector<double> values = Evaluate("weights 0 3 1 2 1 \r\n" + column(c.a1) + "\r\n" + column(c.a2) +
                                              "\r\nsep\r\n" + column(c.b1) + column(c.b2) + "\r\n");
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0], c.relevance);
  EXPECT_EQ(std::floor(values[0]), c.wholePart);

  // The row only shows something while plain doubles land elsewhere.
  const double product1 = std::stod(c.a1) * std::stod(c.b1);
  const double product2 = std::stod(c.a2) * std::stod(c.b2);
  double plain = 0.0;
  plain = plain + product1;
  plain = plain + product2;
  EXPECT_NE(std::floor(plain), c.wholePart);
}

INSTANTIATE_TEST_SUITE_P(
    NearWholeNumbers, RelevancePrecisionTest,
    ::testing::Values(PrecisionCase{"0.1", "0.1", "1.3", "2.3", 3.0, 3.0},      // doubles: 2.9999999999999996
                      PrecisionCase{"0.1", "0.3", "7.1", "0.7", std::nextafter(5.0, 0.0), 4.0}));  // doubles: 5

}  // namespace
}  // namespace rlx::program
