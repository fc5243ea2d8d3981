#include <gtest/gtest.h>

#include <string>

#include "program/failure_messages.h"
#include "program_test_support/program_over_files.h"
#include "program/report.h"

namespace rlx::program {
namespace {

struct ValueCase {
  double relevance;
  const char* field;
};

class ValueFieldTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueFieldTest, FormatsTheWholePart) { EXPECT_EQ(ValueField(GetParam().relevance), GetParam().field); }

INSTANTIATE_TEST_SUITE_P(Boundaries, ValueFieldTest,
                         ::testing::Values(ValueCase{0.0, "   0    "}, ValueCase{0.7, "   0    "},
                                           ValueCase{1.0, "   1    "}, ValueCase{1234.0, "1234    "},
                                           ValueCase{9999.99, "9999    "}, ValueCase{10000.0, "%10000    "},
                                           ValueCase{12345.6, "%12345    "},
                                           ValueCase{99999999.9, "%99999999    "},
                                           ValueCase{100000000.0, "% 100D+06    "},
                                           ValueCase{123456789.0, "% 123D+06    "},
                                           // Rounding to three digits may carry into a new digit.
                                           ValueCase{999600000.0, "% 100D+07    "},
                                           ValueCase{1.5e300, "% 150D+298    "},
                                           // A negative zero keeps the sign the general form gives it.
                                           ValueCase{-0.0, "  -0    "}));

TEST(NumberTextTest, BlankForTheSignAndATrailingBlank) {
  EXPECT_EQ(NumberText(7), " 7 ");
  EXPECT_EQ(NumberText(10), " 10 ");
  EXPECT_EQ(NumberText(818), " 818 ");
}

TEST(FailureMessageTest, KnownAndUnknownNumbers) {
  EXPECT_EQ(FailureMessage(62), "Input past end of file");
  EXPECT_EQ(FailureMessage(75), "Path/File access error");
  EXPECT_EQ(FailureMessage(1), "Unprintable error");
  EXPECT_EQ(FailureMessage(0), "Unprintable error");
}

// A channel used wrongly is a fault of the program, and still reaches the user as a message of
// its own.
TEST(FailureMessageTest, ChannelMisuseIsReportedByItsMessage) {
  ProgramOverFiles files;
  channels::Channels& channels = files.program.channels;
  const auto messageOf = [](auto call) {
    const std::optional<int> number = FailureOf(call);
    return number ? std::string(FailureMessage(*number)) : std::string("no failure");
  };
  EXPECT_EQ(messageOf([&] { channels.Input(1); }), "Bad file number");
  channels.OpenOutput(4, "SCRN:");
  EXPECT_EQ(messageOf([&] { channels.Input(4); }), "Bad file mode");
  EXPECT_EQ(messageOf([&] { channels.OpenOutput(4, "SCRN:"); }), "File already open");
}

}  // namespace
}  // namespace rlx::program
