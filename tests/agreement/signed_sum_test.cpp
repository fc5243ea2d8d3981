#include "program_test_support/signed_sum.h"

#include <gtest/gtest.h>

#include <cmath>

#include "program/relevance.h"
#include "pc_test_support/test_machine.h"

namespace rlx::program {
namespace {

struct Fixture {
  fakes::TestMachine test;
  Program program{test.machine};

  Fixture(int inputs, int hidden, int outputs) {
    program.network.nInputs = static_cast<int16_t>(inputs);
    program.network.nHidden = static_cast<int16_t>(hidden);
    program.network.nOutputs = static_cast<int16_t>(outputs);
    CreateEvaluationArrays(program);
  }
};

TEST(SignedSumTest, KeepsSignsWhereRelevanceTakesMagnitudes) {
  Fixture f(2, 2, 1);
  f.program.network.weightsIH(1, 1) = 1;
  f.program.network.weightsIH(2, 1) = -2;
  f.program.network.weightsIH(1, 2) = 0.5;
  f.program.network.weightsIH(2, 2) = 3;
  f.program.network.weightsHO(1, 1) = -1;
  f.program.network.weightsHO(1, 2) = 0.25;
  ComputeRelevance(f.program);
  NumericArray sums = ComputeSignedSum(f.program.network);
  EXPECT_DOUBLE_EQ(sums(1, 1), -1.5);   // -1 - 0.5
  EXPECT_DOUBLE_EQ(sums(1, 2), 0.25);   // -0.5 + 0.75
  EXPECT_DOUBLE_EQ(f.program.network.relevance(1, 1), 1.5);
  EXPECT_DOUBLE_EQ(f.program.network.relevance(1, 2), 1.25);
}

TEST(SignedSumTest, EqualsTheRelevanceBitForBitWhenEveryWeightIsPositive) {
  Fixture f(3, 4, 2);
  for (int h = 1; h <= 4; ++h) {
    for (int i = 1; i <= 3; ++i) f.program.network.weightsIH(h, i) = 0.1 * h + 0.37 * i;
    for (int o = 1; o <= 2; ++o) f.program.network.weightsHO(o, h) = 1.0 / (h + o + 0.3);
  }
  ComputeRelevance(f.program);
  NumericArray sums = ComputeSignedSum(f.program.network);
  EXPECT_EQ(sums.values, f.program.network.relevance.values);
}

}  // namespace
}  // namespace rlx::program
