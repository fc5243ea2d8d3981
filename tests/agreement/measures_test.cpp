// The native measures against the program's own relevance and signed sum on the emulated PC:
// for one hidden layer both give the same values bit for bit, and fail alike.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "channels/failures.h"
#include "native/measures.h"
#include "native_test_support/networks.h"
#include "program/relevance.h"
#include "program_test_support/signed_sum.h"
#include "program_test_support/program_over_files.h"

namespace rlx::native {
namespace {

// The program's own routines over the same weights.
struct ProgramMeasures {
  std::optional<int> failure;
  std::vector<double> relevance, signedSum;  // output after output
};

ProgramMeasures OfTheProgram(const Network& network) {
  program::ProgramOverFiles over;
  program::WeightArrays& n = over.program.network;
  n.nInputs = static_cast<int16_t>(network.sizes[0]);
  n.nHidden = static_cast<int16_t>(network.sizes[1]);
  n.nOutputs = static_cast<int16_t>(network.sizes[2]);
  program::CreateEvaluationArrays(over.program);
  for (int h = 1; h <= n.nHidden; ++h) {
    for (int i = 1; i <= n.nInputs; ++i) n.weightsIH(h, i) = network.layers[0](h - 1, i - 1);
  }
  for (int o = 1; o <= n.nOutputs; ++o) {
    for (int h = 1; h <= n.nHidden; ++h) n.weightsHO(o, h) = network.layers[1](o - 1, h - 1);
  }
  ProgramMeasures measures;
  measures.failure = program::FailureOf([&] { program::ComputeRelevance(over.program); });
  if (measures.failure) return measures;
  const program::NumericArray signedSum = program::ComputeSignedSum(n);
  for (int o = 1; o <= n.nOutputs; ++o) {
    for (int i = 1; i <= n.nInputs; ++i) {
      measures.relevance.push_back(n.relevance(o, i));
      measures.signedSum.push_back(signedSum(o, i));
    }
  }
  return measures;
}

TEST(MeasuresTest, OneHiddenLayerGivesTheProgramsValuesBitForBit) {
  struct Shape {
    size_t inputs, hidden, outputs;
  } shapes[] = {{1, 1, 1}, {1, 7, 9}, {13, 1, 3}, {4, 3, 2}, {64, 32, 10}, {818, 9, 9}, {30, 60, 40}};
  unsigned seed = 1;
  for (const Shape& shape : shapes) {
    for (int draw = 0; draw < 5; ++draw, ++seed) {
      const Network network = RandomNetwork({shape.inputs, shape.hidden, shape.outputs}, seed);
      const ProgramMeasures expected = OfTheProgram(network);
      ASSERT_EQ(expected.failure, std::nullopt);
      EXPECT_EQ(UnroundedRelevance(network).values, expected.relevance) << shape.inputs << "-" << shape.hidden;
      EXPECT_EQ(SignedMeasure(network).values, expected.signedSum) << shape.inputs << "-" << shape.hidden;
    }
  }
}

// 0.1 x 0.2 + 0.7 x 1.4 is 1 exactly, but its binary sum lands just below 1, in both.
TEST(MeasuresTest, AWholeNumberMadeOfDecimalWeightsComesOutAsTheProgramsOwn) {
  const Network network = NetworkOf({1, 2, 1}, {0.1, 0.7, 0.2, 1.4});
  EXPECT_EQ(UnroundedRelevance(network).values, OfTheProgram(network).relevance);
}

TEST(MeasuresTest, ASumBeyondTheRangeOfADoubleIsAnOverflowLikeTheProgramsOwn) {
  const Network network = NetworkOf({2, 2, 1}, {1e200, 1, 1e200, 1, 1e200, 1e200});
  EXPECT_EQ(OfTheProgram(network).failure, channels::failure::kOverflow);
  EXPECT_THROW(UnroundedRelevance(network), MeasureFailure);
}

}  // namespace
}  // namespace rlx::native
