// The measures from data through the real binary: the failures of the data and of one file with
// their messages and statuses, the table's shape, and the same bytes whatever the thread count.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "batch_run_support.h"

namespace rlx::batch_test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// 2-3-2 weight text, and 600 rows of two inputs (three blocks of rows) with a 0/1 class.
class DataMeasuresTest : public CommandLineTest {
 protected:
  void SetUp() override {
    CommandLineTest::SetUp();
    Put("net.txt",
        "made by the test      for rlx\r\nweights matrix 3 2 3 2 \r\n   0.50  -1.00\r\n   0.25   0.75\r\n  -0.50   1.50\r\n"
        "\r\n   1.00  -0.50   0.25\r\n  -1.00   0.50   2.00\r\n");
    std::string csv = "a,b,class\n";
    char row[96];
    for (int k = 0; k < 600; ++k) {
      const double a = ((k * 37) % 101) / 50.0 - 1.0, b = ((k * 53) % 97) / 40.0 - 1.2;
      std::snprintf(row, sizeof row, "%.17g,%.17g,%d\n", a, b, (a - b > 0.1) ? 1 : 0);
      csv += row;
    }
    Put("data.csv", csv);
    Put("bad.csv", "a,b,class\n1,2,0\n3,NaN,1\n");
  }

};

TEST_F(DataMeasuresTest, FailuresOfTheDataAndOfAFile) {
  struct Case {
    std::vector<std::string> arguments;
    std::string err;  // a line of it
  };
  const std::vector<Case> cases = {
      {{"--measure=gradient", "--data=data.csv", "net.txt"}, "rlx: net.txt: the network holds no activations: give one per layer"},
      {{"--measure=gradient", "--data=data.csv", "--activations=tanh", "net.txt"},
       "rlx: net.txt: --activations gives 1, the network has 2 layers after the inputs\n"},
      {{"--measure=gradient", "--data=bad.csv", "--activations=tanh,softmax", "net.txt", "net.txt"}, "rlx: bad.csv: "},
      {{"--measure=permutation", "--target=kind", "--data=data.csv", "--activations=tanh,softmax", "net.txt"},
       "rlx: data.csv: the target \"kind\" is not a column of the header\n"},
      {{"--measure=permutation", "--target=class", "--score=r2", "--data=data.csv", "--activations=tanh,softmax", "net.txt"},
       "rlx: net.txt: the score needs 2 target columns, --target gives 1\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--format=csv"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Result result = RunRlx(dir, arguments);
    EXPECT_EQ(result.status, 1) << c.err;
    EXPECT_THAT(result.err, HasSubstr(c.err));
    if (c.err == "rlx: bad.csv: ") {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err.find("rlx:"), result.err.rfind("rlx:")) << "told once: " << result.err;
      EXPECT_THAT(result.err, HasSubstr("NaN"));
    }
  }
}

TEST_F(DataMeasuresTest, SeveralMeasuresShareOneTableWithTheirNamesFirst) {
  const Result result = RunRlx(dir, {"--format=csv", "--measure=relevance,gradient,permutation", "--target=class",
                                     "--data=data.csv", "--activations=tanh,softmax", "net.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, StartsWith("measure,file,input,name,output,outputName,value\r\nrelevance,net.txt,1,,1,OUT#1,0\r\n"));
  EXPECT_THAT(result.out, HasSubstr("\r\ngradient,net.txt,2,,2,OUT#2,"));
  EXPECT_THAT(result.out, HasSubstr("\r\npermutation,net.txt,1,,,accuracy,"));
}

TEST_F(DataMeasuresTest, TheThreadCountChangesNoByte) {
  for (const char* measures : {"relevance,gradient,sensitivity,integrated-gradients,permutation", "profile"}) {
    std::vector<std::string> arguments = {"--format=json", std::string("--measure=") + measures, "--data=data.csv",
                                          "--activations=tanh,softmax", "net.txt"};
    if (std::string(measures) != "profile") arguments.insert(arguments.begin() + 2, "--target=class");
    const Result one = RunRlx(dir, arguments, false, {{"RLX_THREADS", "1"}});
    const Result four = RunRlx(dir, arguments, false, {{"RLX_THREADS", "4"}});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, four.out) << measures;
    EXPECT_THAT(one.out, HasSubstr(std::string(measures) == "profile" ? "\"profile\":{\"quantiles\":[0,0.2,0.4,0.6,0.8,1]"
                                                                      : "\"agreement\":{\"measures\":[\"relevance\""));
  }
}

}  // namespace
}  // namespace rlx::batch_test
