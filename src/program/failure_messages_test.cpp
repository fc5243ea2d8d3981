#include "program/failure_messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "program_test_support/program_over_files.h"

namespace rlx::program {
namespace {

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
