#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <fstream>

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
      {{"--measure=mean", "a.mtx"}, Action::UsageError,
       "unknown measure 'mean' (relevance, unrounded, signed, share, garson, gradient, sensitivity, "
       "integrated-gradients, profile or permutation)"},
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

// The measures from data and the options that go with them: what the command line alone shows.
TEST(ArgumentsTest, MeasuresFromDataAndTheirOptions) {
  const std::vector<std::string> csv = {"--format=csv", "--data=d.csv", "n.onnx"};
  auto with = [&csv](std::vector<std::string> more) {
    more.insert(more.end(), csv.begin(), csv.end());
    return more;
  };
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;  // empty: a batch
  } cases[] = {
      {with({"--measure=gradient"}), ""},
      {with({"--measure=relevance,gradient,sensitivity"}), ""},
      {with({"--measure=permutation", "--target=y", "--score=r2", "--repeats=10000", "--seed=18446744073709551615"}), ""},
      {with({"--measure=integrated-gradients", "--baseline=mean", "--ig-steps=1"}), ""},
      {with({"--measure=profile", "--profile-points=2", "--activations=relu,sigmoid,softmax"}), ""},
      {{"--format=json", "--measure=profile,garson", "--data=-", "n.onnx"}, ""},
      {{"--format=svg", "--summary", "--measure=sensitivity", "--data=d.csv", "n.onnx"}, ""},
      {{"--format=csv", "--measure=permutation", "--data=-", "n.onnx"}, ""},  // its reading tells
      {{"--format=csv", "--measure=gradient", "n.onnx"}, "--measure=gradient needs --data=FILE, or --data=- for standard input"},
      {{"--measure=relevance,profile", "--data=d.csv", "n.onnx"},
       "--measure=profile gives csv, json or svg: use --format=csv, --format=json or --format=svg"},
      {{"--format=mtx", "--measure=sensitivity", "--data=d.csv", "n.onnx"},
       "--measure=sensitivity gives csv, json or svg: use --format=csv, --format=json or --format=svg"},
      {with({"--measure=garson"}),
       "--data goes with a measure from data: gradient, sensitivity, integrated-gradients, profile or permutation"},
      {{"--format=csv", "--activations=tanh", "n.onnx"},
       "--activations goes with a measure from data: gradient, sensitivity, integrated-gradients, profile or permutation"},
      {with({"--measure=gradient", "--target=y"}), "--target goes with --measure=permutation"},
      {with({"--measure=gradient", "--score=accuracy"}), "--score goes with --measure=permutation"},
      {with({"--measure=gradient", "--repeats=5"}), "--repeats goes with --measure=permutation"},
      {with({"--measure=gradient", "--seed=0"}), "--seed goes with --measure=permutation"},
      {with({"--measure=gradient", "--baseline=zeros"}), "--baseline goes with --measure=integrated-gradients"},
      {with({"--measure=profile", "--ig-steps=50"}), "--ig-steps goes with --measure=integrated-gradients"},
      {with({"--measure=integrated-gradients", "--profile-points=100"}), "--profile-points goes with --measure=profile"},
      {with({"--measure=profile", "--profile-points=1"}), "--profile-points must be a whole number from 2 to 10000"},
      {with({"--measure=profile", "--profile-points=10001"}), "--profile-points must be a whole number from 2 to 10000"},
      {with({"--measure=integrated-gradients", "--ig-steps=0"}), "--ig-steps must be a whole number from 1 to 10000"},
      {with({"--measure=integrated-gradients", "--ig-steps=+5"}), "--ig-steps must be a whole number from 1 to 10000"},
      {with({"--measure=integrated-gradients", "--ig-steps=5 "}), "--ig-steps must be a whole number from 1 to 10000"},
      {with({"--measure=permutation", "--target=y", "--repeats=0"}), "--repeats must be a whole number from 1 to 10000"},
      {with({"--measure=permutation", "--target=y", "--seed=18446744073709551616"}),
       "--seed must be a whole number from 0 to 18446744073709551615"},
      {with({"--measure=permutation", "--target=y", "--seed=-1"}),
       "--seed must be a whole number from 0 to 18446744073709551615"},
      {with({"--measure=permutation", "--score=auc"}), "unknown score 'auc' (accuracy or r2)"},
      {with({"--measure=integrated-gradients", "--baseline=median"}), "unknown baseline 'median' (zeros or mean)"},
      {with({"--measure=gradient", "--activations=relu,elu"}),
       "unknown activation 'elu' (identity, logistic, sigmoid, tanh, relu or softmax)"},
      {with({"--measure=permutation", "--target=a,,b"}), "--target has an empty column name: --target=COLUMN[,COLUMN...]"},
      {with({"--measure=relevance,gradient,relevance"}), "--measure names relevance twice"},
      {with({"--measure=gradient,"}), "unknown measure '' (relevance, unrounded, signed, share, garson, gradient, "
                                      "sensitivity, integrated-gradients, profile or permutation)"},
      {{"--data=", "n.onnx"}, "option '--data' needs a value"},
      {with({"--measure=profile,gradient"}),
       "profile stands alone in csv and svg: name it alone in --measure, or use --format=json"},
      {{"--format=svg", "--measure=gradient,profile", "--data=d.csv", "n.onnx"},
       "profile stands alone in csv and svg: name it alone in --measure, or use --format=json"},
      {with({"--summary", "--measure=relevance,gradient"}), "--summary takes one measure: name one in --measure"},
      {with({"--summary", "--measure=profile"}), "--summary takes no profile: leave out --summary"},
      {with({"--measure=permutation"}),  // d.csv is not there: its reading names the failure
       ""},
  };
  for (const Case& c : cases) {
    const Arguments parsed = ParseArguments(c.arguments);
    EXPECT_EQ(parsed.action, c.problem.empty() ? Action::Batch : Action::UsageError) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.problem, c.problem) << ::testing::PrintToString(c.arguments);
  }
}

// A permutation's target may be an archive's y, which only its first bytes show before reading.
TEST(ArgumentsTest, PermutationTakesItsTargetFromAnArchive) {
  const std::string dir = ::testing::TempDir();
  struct Case {
    std::string name, bytes;
    bool targetNeeded;
  } cases[] = {
      {"data.npz", std::string("PK\3\4rest", 8), false},
      {"data.csv", "a,b,y\n1,2,3\n", true},
      {"short.csv", "PK\3", true},
      {"empty.csv", "", true},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name;
    std::ofstream(path, std::ios::binary) << c.bytes;
    const Arguments parsed = ParseArguments({"--format=json", "--measure=permutation", "--data=" + path, "n.onnx"});
    EXPECT_EQ(parsed.problem, c.targetNeeded
                                  ? "--measure=permutation needs a target: --target=COLUMN, or y in the .npz archive --data names"
                                  : "")
        << c.name;
    EXPECT_EQ(ParseArguments({"--format=json", "--measure=permutation", "--target=y", "--data=" + path, "n.onnx"}).problem, "")
        << c.name;
  }
}

TEST(ArgumentsTest, TheDataOptionsAsGiven) {
  const Arguments parsed =
      ParseArguments({"--measure=permutation,gradient", "--data", "-", "--target=species,size", "--score=accuracy",
                      "--repeats", "7", "--seed=42", "--activations=tanh,sigmoid", "--format=json", "n.onnx"});
  ASSERT_EQ(parsed.action, Action::Batch) << parsed.problem;
  const native_outputs::Options& options = parsed.batch;
  EXPECT_EQ(options.measures, (std::vector<native_outputs::Measure>{native_outputs::Measure::Permutation,
                                                                    native_outputs::Measure::Gradient}));
  EXPECT_EQ(options.measure, native_outputs::Measure::Permutation);
  EXPECT_TRUE(options.measureGiven);
  EXPECT_EQ(options.data.file, "-");
  EXPECT_EQ(options.data.targets, (std::vector<std::string>{"species", "size"}));
  EXPECT_EQ(options.data.score, native_outputs::Score::Accuracy);
  EXPECT_EQ(options.data.repeats, 7u);
  EXPECT_EQ(options.data.seed, 42u);
  EXPECT_EQ(options.data.activations, (std::vector<std::string>{"tanh", "sigmoid"}));  // as given
  EXPECT_EQ(options.files, (std::vector<std::string>{"n.onnx"}));

  const native_outputs::DataOptions defaults =
      ParseArguments({"--format=csv", "--measure=integrated-gradients", "--data=d.csv", "n.onnx"}).batch.data;
  EXPECT_FALSE(defaults.score.has_value());
  EXPECT_EQ(defaults.repeats, 5u);
  EXPECT_EQ(defaults.seed, 0u);
  EXPECT_EQ(defaults.baseline, native_outputs::Baseline::Zeros);
  EXPECT_EQ(defaults.igSteps, 50u);
  EXPECT_EQ(defaults.profilePoints, 100u);
  EXPECT_TRUE(ParseArguments({"n.onnx"}).batch.measures.empty());
  // A later --measure replaces the earlier list, as any option's later value does.
  EXPECT_EQ(ParseArguments({"--measure=relevance,share", "--measure=signed", "n.mtx"}).batch.measures,
            (std::vector<native_outputs::Measure>{native_outputs::Measure::Signed}));
}

}  // namespace
}  // namespace rlx::cli
