#include "cli/arguments.h"

#include <gtest/gtest.h>

namespace rlx::cli {
namespace {

TEST(ArgumentsTest, ActionsAndProblems) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string problem;
  } cases[] = {
      {{}, Action::Interactive, ""},
      {{"--help"}, Action::Help, ""},
      {{"-V"}, Action::Version, ""},
      {{"-hV"}, Action::Help, ""},
      {{"-Vh"}, Action::Version, ""},
      {{"a.mtx", "--version"}, Action::Version, ""},
      {{"--help=x"}, Action::UsageError, "option '--help' takes no value"},
      {{"--frob"}, Action::UsageError, "unknown option '--frob'"},
      {{"-q"}, Action::UsageError, "unknown option '-q'"},
      {{"-"}, Action::UsageError, "'-': standard input cannot be a weight file; name the .mtx file"},
      {{"--write"}, Action::UsageError, "no weight file given"},
      {{"--format"}, Action::UsageError, "option '--format' needs a value"},
      {{"--measure=mean", "a.mtx"}, Action::UsageError, "unknown measure 'mean' (relevance, unrounded, signed, share or garson)"},
      {{"--"}, Action::Interactive, ""},
      {{"--", "-h", "-"}, Action::Batch, ""},
      {{"a.mtx"}, Action::Batch, ""},
      {{"--version=1"}, Action::UsageError, "option '--version' takes no value"},
      {{"--write=yes", "a.mtx"}, Action::UsageError, "option '--write' takes no value"},
      {{"--format=csv"}, Action::UsageError, "no weight file given"},
      {{"--format", "csv"}, Action::UsageError, "no weight file given"},
      {{"--format", "a.mtx"}, Action::UsageError, "unknown format 'a.mtx' (rlx, csv, json, svg or mtx)"},
      {{"--measure"}, Action::UsageError, "option '--measure' needs a value"},
      {{"-hq"}, Action::Help, ""},
      {{"-qh"}, Action::UsageError, "unknown option '-q'"},
      {{"--frob=1", "--help"}, Action::UsageError, "unknown option '--frob'"},
      {{"--", "--format=csv"}, Action::Batch, ""},
      {{"--summary"}, Action::UsageError, "no weight file given"},
      {{"--scale=2", "a.mtx"}, Action::UsageError, "option '--scale' takes no value"},
  };
  for (const Case& c : cases) {
    const Arguments parsed = ParseArguments(c.arguments);
    EXPECT_EQ(parsed.action, c.action) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.problem, c.problem) << ::testing::PrintToString(c.arguments);
  }
}

TEST(ArgumentsTest, BatchOptionsAnywhereBeforeTheEndOfOptions) {
  const Arguments parsed = ParseArguments({"b.mtx", "--format", "svg", "--measure=signed", "--write", "--", "--c"});
  ASSERT_EQ(parsed.action, Action::Batch);
  EXPECT_EQ(parsed.batch.format, native_outputs::Format::Svg);
  EXPECT_EQ(parsed.batch.measure, native_outputs::Measure::Signed);
  EXPECT_TRUE(parsed.batch.write);
  EXPECT_EQ(parsed.batch.files, (std::vector<std::string>{"b.mtx", "--c"}));
  EXPECT_TRUE(parsed.batch.measureGiven);
  EXPECT_FALSE(parsed.batch.summary);
}

TEST(ArgumentsTest, TheNativeFormatsOptions) {
  const Arguments parsed = ParseArguments({"--format=mtx", "--scale", "--summary", "--measure", "garson", "n.onnx"});
  ASSERT_EQ(parsed.action, Action::Batch);
  EXPECT_EQ(parsed.batch.format, native_outputs::Format::Mtx);
  EXPECT_EQ(parsed.batch.measure, native_outputs::Measure::Garson);
  EXPECT_TRUE(parsed.batch.measureGiven && parsed.batch.scale && parsed.batch.summary);
  EXPECT_FALSE(ParseArguments({"n.onnx"}).batch.measureGiven);  // the files choose it then
  EXPECT_EQ(ParseArguments({"--measure=unrounded", "n.onnx"}).batch.measure, native_outputs::Measure::Unrounded);
}

}  // namespace
}  // namespace rlx::cli
