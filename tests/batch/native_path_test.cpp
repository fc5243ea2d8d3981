// The machine-readable formats through the real binary: computed natively, for networks beyond the
// PC's limits and of every kind of file, beside --format=rlx, which keeps the program's reading.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch_run_support.h"

namespace rlx::batch_test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Weight text of a network with one hidden layer whose every weight is `weight`, in columns.
std::string UniformWeightText(int inputs, int hidden, int outputs, const char* lineEnd = "\r\n") {
  std::string text = std::string("made by the test      for rlx") + lineEnd + "weights matrix 3 " +
                     std::to_string(inputs) + " " + std::to_string(hidden) + " " + std::to_string(outputs) + " " +
                     lineEnd;
  auto block = [&](int rows, int columns) {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) text += "   0.50";
      text += lineEnd;
    }
  };
  block(hidden, inputs);
  text += lineEnd;
  block(outputs, hidden);
  return text;
}

// The network of the model fixtures, 2-3-2-2, in the weight text of a deeper network. Its
// relevance by hand, the product of the absolute matrices: output 1 5.58984375 and 14.7578125,
// output 2 8.296875 and 20.3671875 (every figure exact in binary).
constexpr const char* kDeeperText =
    "two hidden layers      written by hand\r\n"
    "weights matrix 4 2 3 2 2 \r\n"
    "    0.5  -1.25\r\n"
    "      2   0.75\r\n"
    " -0.375    1.5\r\n"
    "\r\n"
    "      1   -0.5   0.25\r\n"
    "   -2.5  0.125      3\r\n"
    "\r\n"
    "  0.625  -1.75\r\n"
    "    1.5   2.25\r\n";

constexpr const char* kDeeperUnrounded =
    "file,input,name,output,outputName,value\r\n"
    "F,1,,1,OUT#1,5.58984375\r\nF,1,,2,OUT#2,8.296875\r\n"
    "F,2,,1,OUT#1,14.7578125\r\nF,2,,2,OUT#2,20.3671875\r\n";

std::string WithFile(std::string csv, const std::string& file) {
  for (size_t at = csv.find("\nF,"); at != std::string::npos; at = csv.find("\nF,", at + 1)) {
    csv.replace(at + 1, 1, file);
  }
  return csv;
}

size_t Rows(const std::string& csv) {
  size_t rows = 0;
  for (char c : csv) rows += c == '\n';
  return rows - 1;  // the header
}

TEST_F(CommandLineTest, NetworksBeyondThePcsLimitsEvaluateNatively) {
  struct Case {
    const char* name;
    std::string text;
    size_t rows;
    const char* programSays;  // what --format=rlx ends with
  } cases[] = {
      {"TEN.mtx", UniformWeightText(64, 32, 10), 640, "CAN'T HANDLE MORE THAN 9 OUTPUTS"},
      {"WIDE.mtx", UniformWeightText(784, 16, 9), 784 * 9, "Subscript out of range"},
      {"DEEPER.mtx", kDeeperText, 4, "CAN'T HANDLE MORE THAN ONE HIDDEN LAYER"},
      {"UNIXLF.mtx", UniformWeightText(3, 2, 1, "\n"), 3, "Input past end of file"},
  };
  for (const Case& c : cases) {
    Put(c.name, c.text);
    const Result csv = RunRlx(dir, {"--format=csv", c.name});
    EXPECT_EQ(csv.status, 0) << c.name << csv.err;
    EXPECT_EQ(Rows(csv.out), c.rows) << c.name;
    const Result report = RunRlx(dir, {c.name});
    EXPECT_EQ(report.status, 1) << c.name;
    EXPECT_THAT(report.err, HasSubstr(c.programSays)) << c.name;
  }
  // 0.5 x 0.5 over 32 hidden units: 8 for every input and output.
  EXPECT_THAT(RunRlx(dir, {"--format=csv", "TEN.mtx"}).out, HasSubstr("TEN.mtx,64,,10,OUT#10,8\r\n"));
}

TEST_F(CommandLineTest, OneNetworkGivesTheSameValuesFromEveryKindOfFile) {
  Put("DEEPER.mtx", kDeeperText);
  std::vector<fs::path> files{dir / "DEEPER.mtx"};
  for (const char* model : {"gemm_transb.onnx", "gemm_no_transb.onnx", "gemm_alpha.onnx", "matmul_add.onnx",
                            "float16.onnx", "double_typed.onnx", "external.onnx", "classifier.onnx"}) {
    files.push_back(Fixtures() / "onnx" / model);
  }
  for (const char* archive : {"stored.npz", "compressed.npz", "keras_biases.npz", "fortran_order.npz",
                              "zip64_throughout.npz", "dtype_f2_little.npz", "twelve_arrays.npz"}) {
    files.push_back(Fixtures() / "numpy" / "accepted" / archive);
  }
  for (const fs::path& file : files) {
    const Result result = RunRlx(dir, {"--format=csv", "--measure=unrounded", file.string()});
    EXPECT_EQ(result.status, 0) << file << result.err;
    EXPECT_EQ(result.out, WithFile(kDeeperUnrounded, file.string())) << file;
  }
}

TEST_F(CommandLineTest, TheMeasureFollowsTheKindOfFilesWhenNotNamed) {
  Put("DEEPER.mtx", kDeeperText);
  const std::string model = (Fixtures() / "onnx" / "gemm_transb.onnx").string();
  // Weight text alone: the report's whole numbers.
  EXPECT_THAT(RunRlx(dir, {"--format=csv", "DEEPER.mtx"}).out, HasSubstr("DEEPER.mtx,2,,2,OUT#2,20\r\n"));
  // Any other file in the call: the values before rounding, for every file of the table.
  const Result mixed = RunRlx(dir, {"--format=csv", "DEEPER.mtx", model});
  EXPECT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_THAT(mixed.out, HasSubstr("DEEPER.mtx,2,,2,OUT#2,20.3671875\r\n"));
  EXPECT_THAT(mixed.out, HasSubstr(model + ",2,,2,OUT#2,20.3671875\r\n"));
  // JSON carries every measure whatever is chosen; Garson has no value for a deeper network.
  const Result json = RunRlx(dir, {"--format=json", model});
  EXPECT_THAT(json.out, HasSubstr("\"hidden\":null,\"outputs\":2,\"layers\":[2,3,2,2],"));
  EXPECT_THAT(json.out, HasSubstr("\"unrounded\":[[5.58984375,14.7578125],[8.296875,20.3671875]]"));
  EXPECT_THAT(json.out, HasSubstr("\"garson\":null}"));
  const Result garson = RunRlx(dir, {"--format=csv", "--measure=garson", model});
  EXPECT_EQ(garson.status, 1);
  EXPECT_THAT(garson.err, HasSubstr("Garson's index is defined for one hidden layer only"));
}

// What the native reader finds in a file the program reads is said beside the program's report,
// whose output and exit status stay the program's.
TEST_F(CommandLineTest, TheReportWarnsWhereTheNativeReaderReadsTheFileOtherwise) {
  struct Case {
    const char* name;
    std::string text;
    int status;           // the program's
    const char* warning;  // empty: none
  } cases[] = {
      {"FINE.mtx", UniformWeightText(2, 1, 1), 0, ""},
      {"NINE.mtx", "p      q\r\nweights matrix 3 2 1 1 \r\n      120.000      3.000\r\n\r\n      1\r\n", 0,
       "the weights are not in seven-character columns; the program reads weight 1 of this line as"},
      {"WORD.mtx", "p      q\r\nweights matrix 3 2 1 1 \r\n      1    abc\r\n\r\n      1\r\n", 0,
       "line 3, column 12: expected a number, found \"abc\""},
      {"SHORT.mtx", "p      q\r\nweights matrix 3 2 1 1 \r\n      1\r\n\r\n      1\r\n", 0,
       "line 3, column 8: expected the 2 weights into hidden unit 1, found 1"},
      {"UNIXLF.mtx", UniformWeightText(2, 1, 1, "\n"), 1, "ends with a LF alone"},
      {"BOM.mtx", "\xEF\xBB\xBFweights matrix 3 2 1 1 \r\n   0.50   0.50\r\n\r\n   0.50\r\n", 1,
       "line 1, column 1: the file begins with a byte-order mark, which the program reads as preamble text"},
      {"BOMTEXT.mtx", "\xEF\xBB\xBF" + UniformWeightText(2, 1, 1), 0, "begins with a byte-order mark"},
  };
  for (const Case& c : cases) {
    Put(c.name, c.text);
    const Result result = RunRlx(dir, {c.name});
    EXPECT_EQ(result.status, c.status) << c.name << result.err;
    if (c.status == 0) {
      EXPECT_THAT(result.out, HasSubstr("NETHERLOOM VARIABLE EVALUATOR")) << c.name;
    }
    if (std::string(c.warning).empty()) {
      EXPECT_THAT(result.err, IsEmpty()) << c.name;
    } else {
      EXPECT_THAT(result.err, HasSubstr(std::string("rlx: ") + c.name + ": warning: ")) << c.name;
      EXPECT_THAT(result.err, HasSubstr(c.warning)) << c.name << result.err;
    }
  }
}

// Each kind of file that no reader takes, told for what it is, in the order the kinds are looked
// for: signatures first, then the weights line, then an ONNX model, binary data and text.
TEST_F(CommandLineTest, AFileNoReaderTakesIsToldForWhatItIs) {
  const std::string torch = ": export the network with torch.onnx.export, or save its arrays with numpy.savez";
  const std::string keras = ": save the weights with numpy.savez(f, *model.get_weights())";
  const std::string pickle = "a Python pickle or joblib file: rlx never unpickles; export the network to ONNX, or save its "
                             "arrays with numpy.savez";
  const struct {
    std::string file;  // in tests/fixtures/kinds, unless `text` is given
    std::string what;  // in the parentheses of "not a network file rlx can read (...)"
    std::string text = {};
  } cases[] = {
      {"cut_short.onnx", "not a complete ONNX model: at byte 81 a field runs past the end of the file"},
      {"broken_wire.onnx", "not a complete ONNX model: its wire format breaks at byte 58"},
      {"weights.pkl", pickle},
      {"weights.joblib", pickle},
      {"checkpoint.pt", "a PyTorch checkpoint" + torch},
      {"legacy_checkpoint.pt", "a PyTorch checkpoint" + torch},
      {"script.pt", "a TorchScript archive" + torch},
      {"weights.h5", "an HDF5 file" + keras},
      {"user_block.h5", "an HDF5 file" + keras},
      {"model.keras", "a Keras .keras archive" + keras},
      {"weights.safetensors", "a safetensors file" + keras},
      {"picture.png", "binary data"},
      {"pickled.mtx", pickle, "\x80\x04\x95\r\nweights matrix 3 1 1 1 \r\n      1\r\n\r\n      1\r\n"},
      {"controls.bin", "binary data", "weights\x01\x02 of no kind\r\n"},
      {"notes.txt", "as weight text: line 1, column 11: expected at least six blanks on every line up to the weights line, found 1",
       "some notes\r\n"},
  };
  for (const auto& c : cases) {
    if (c.text.empty()) {
      fs::copy_file(Fixtures() / "kinds" / c.file, dir / c.file);
    } else {
      Put(c.file, c.text);
    }
    const Result result = RunRlx(dir, {"--format=csv", c.file});
    EXPECT_EQ(result.status, 1) << c.file;
    EXPECT_EQ(result.err, "rlx: " + c.file + ": not a network file rlx can read (" + c.what + ")\n");
    EXPECT_EQ(result.out, "file,input,name,output,outputName,value\r\n") << c.file;
  }
  // The model the broken ones were cut from reads.
  fs::copy_file(Fixtures() / "kinds" / "whole.onnx", dir / "whole.onnx");
  EXPECT_EQ(RunRlx(dir, {"--format=csv", "whole.onnx"}).status, 0);
}

TEST_F(CommandLineTest, AModelFileIsAUsageErrorForTheReport) {
  const Result result = RunRlx(dir, {(Fixtures() / "onnx" / "gemm_transb.onnx").string()});
  EXPECT_EQ(result.status, 2);
  EXPECT_THAT(result.err, HasSubstr("--format=csv|json|svg, or --format=mtx"));
  EXPECT_THAT(result.out, IsEmpty());
  // Weight text without its weights line is no model: it fails as the program fails it.
  Put("CUT.mtx", "no weights line in this file at all\r\n");
  const Result cut = RunRlx(dir, {"CUT.mtx", "NAMED.mtx"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_THAT(cut.err, HasSubstr("rlx: CUT.mtx: Input past end of file in module RLX"));
  EXPECT_THAT(cut.out, HasSubstr("NAMED"));
}

TEST_F(CommandLineTest, TheSummaryOfTrainingsGoesToStandardOutputAlone) {
  // Three trainings of a 3-1-1 network: relevances (3 2 1), (4 4 1) and (2 3 1), worked by hand:
  // mean ranks 1.5, 1.5 and 3, Kendall's W 9/11.
  auto training = [](int a, int b, int c) {
    return "p      q\r\nweights matrix 3 3 1 1 \r\n      " + std::to_string(a) + "      " + std::to_string(b) +
           "      " + std::to_string(c) + "\r\n\r\n      1\r\n";
  };
  Put("RUN1.mtx", training(3, 2, 1));
  Put("RUN2.mtx", training(4, 4, 1));
  Put("RUN3.mtx", training(2, 3, 1));
  Put("CUT.mtx", "p      q\r\nweights matrix 3 3 1 1 \r\n      1      1      1\r\n");
  Result result = RunRlx(dir, {"--format=csv", "--summary", "RUN1.mtx", "RUN2.mtx", "RUN3.mtx"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "measure,input,name,output,outputName,networks,mean,sd,min,max,meanRank,kendallW\r\n"
            "relevance,1,,1,OUT#1,3,3,1,2,4,1.5,0.8181818181818182\r\n"
            "relevance,2,,1,OUT#1,3,3,1,2,4,1.5,0.8181818181818182\r\n"
            "relevance,3,,1,OUT#1,3,1,0,1,1,3,0.8181818181818182\r\n");
  // A file that fails is left out and reported; the summary holds the others.
  result = RunRlx(dir, {"--format=json", "--summary", "RUN1.mtx", "CUT.mtx", "RUN2.mtx"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, HasSubstr("\"networks\":2,\"files\":[\"RUN1.mtx\",\"RUN2.mtx\"]"));
  EXPECT_THAT(result.err, HasSubstr("rlx: CUT.mtx: "));
  struct Usage {
    std::vector<std::string> arguments;
    const char* says;
  } usages[] = {
      {{"--summary", "RUN1.mtx"}, "--summary gives csv, json or svg"},
      {{"--summary", "--format=csv", "--write", "RUN1.mtx"}, "standard output only"},
      {{"--summary", "--format=csv", "RUN1.mtx", "NAMED.mtx"}, "not trainings of one network"},
  };
  for (const Usage& usage : usages) {
    result = RunRlx(dir, usage.arguments);
    EXPECT_EQ(result.status, 2) << usage.says;
    EXPECT_THAT(result.err, HasSubstr(usage.says));
    EXPECT_THAT(result.out, IsEmpty()) << usage.says;
  }
}

TEST_F(CommandLineTest, ANamesFileNamesAModelAndMustFitIt) {
  const fs::path model = dir / "net.onnx";
  fs::copy_file(Fixtures() / "onnx" / "gemm_transb.onnx", model);
  Put("NET.names", "\xEF\xBB\xBFrainfall (mm),\"sun, hours\"\r\nharvest,quality\r\n");
  Result result = RunRlx(dir, {"--format=csv", "net.onnx"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("net.onnx,2,\"sun, hours\",2,quality,20.3671875\r\n"));
  Put("NET.names", "rainfall\r\n");
  result = RunRlx(dir, {"--format=csv", "net.onnx"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("rlx: net.onnx: names file NET.names: "));
}

TEST_F(CommandLineTest, AModelBecomesAWeightFileTheProgramReads) {
  // One hidden layer, as the program can read it, written from NumPy with names.
  const std::string source = (Fixtures() / "numpy" / "accepted" / "stored.npz").string();
  EXPECT_EQ(RunRlx(dir, {"--format=mtx", source}).status, 1);  // 2-3-2-2: the program's limit
  Put("ONE.mtx", UniformWeightText(3, 2, 1));
  Put("ONE.names", "alpha,beta,gamma\r\nout\r\n");
  fs::create_directory(dir / "copy");
  Result result = RunRlx(dir, {"--format=csv", "--measure=unrounded", "ONE.mtx"});
  ASSERT_EQ(result.status, 0) << result.err;
  // To standard output: the weight file alone, and a word that the names need --write.
  result = RunRlx(dir, {"--format=mtx", "ONE.mtx"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("weights matrix 3 3 2 1 \r\n"));
  EXPECT_THAT(result.err, HasSubstr("only with --write"));
  // Beside its source the weight file itself is never replaced.
  result = RunRlx(dir, {"--format=mtx", "--write", "ONE.mtx"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("would replace this weight file itself"));
  // Written beside a copy under another name, it reads back through the program with its names.
  fs::copy_file(dir / "ONE.mtx", dir / "copy" / "one.txt");
  fs::copy_file(dir / "ONE.names", dir / "copy" / "one.names");
  result = RunRlx(dir / "copy", {"--format=mtx", "--write", "one.txt"});
  EXPECT_EQ(result.status, 0) << result.err;
  ASSERT_TRUE(fs::exists(dir / "copy" / "one.mtx"));
  ASSERT_TRUE(fs::exists(dir / "copy" / "one.DEF"));
  result = RunRlx(dir / "copy", {"one.mtx"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("alpha"));
  EXPECT_THAT(result.out, HasSubstr("\r\ngamma        0     \r\n"));  // 2 x 0.5 x 0.5 = 0.5, rounded down
  // --scale brings the weights to the columns' range: 9.999 everywhere, relevance 2 x 9.999^2.
  result = RunRlx(dir / "copy", {"--format=mtx", "--scale", "one.txt"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("\r\n  9.999  9.999  9.999\r\n"));
  EXPECT_EQ(RunRlx(dir, {"--scale", "--format=csv", "ONE.mtx"}).status, 2);
  EXPECT_EQ(RunRlx(dir, {"--format=mtx", "ONE.mtx", "NAMED.mtx"}).status, 2);
}

// A name given in another case reaches the file the program opens for it, names and all.
TEST_F(CommandLineTest, TheNativePathReadsTheFileTheProgramOpens) {
  const Result result = RunRlx(dir, {"--format=csv", "named.MTX"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "file,input,name,output,outputName,value\r\nnamed.MTX,1,abc,1,   yield,5\r\n"
                        "named.MTX,2,longname,1,   yield,14\r\n");
}

// Models ONNX's checker refuses fail (exit status 1) with the reader's line; the other files go on.
TEST_F(CommandLineTest, AnInvalidModelFailsAndTheOthersGoOn) {
  const struct {
    const char* model;
    const char* message;
  } cases[] = {
      {"duplicate_initializer.onnx", "tensor 'W1' is defined twice: by two initializers"},
      {"constant_shadows_initializer.onnx", "tensor 'W1' is defined twice: as an initializer and by node 'const_W1' (Constant)"},
      {"duplicate_output.onnx", "tensor 'h0' is defined twice: by node 'act0' (Relu) and by node 'copy' (Identity)"},
      {"raw_and_typed.onnx", "tensor 'W1' holds both raw_data and typed values (float_data)"},
  };
  const std::string good = (Fixtures() / "onnx" / "gemm_transb.onnx").string();
  for (const auto& c : cases) {
    const std::string model = (Fixtures() / "onnx" / c.model).string();
    const Result result = RunRlx(dir, {"--format=csv", model, good});
    EXPECT_EQ(result.status, 1) << c.model;
    EXPECT_EQ(result.err, "rlx: " + model + ": " + c.message + "\n") << c.model;
    EXPECT_THAT(result.out, HasSubstr(good + ",2,,2,OUT#2,20.3671875\r\n")) << c.model;
  }
}

// Without an emulated PC the native formats open a file as the program does: every name the
// program cannot open fails in the same words as the report's, and every name it opens is read,
// its stamp naming it by the same DOS base name.
TEST_F(CommandLineTest, TheNativeFormatsOpenEveryNameAsTheReportDoes) {
  const std::string weights = Slurp(dir / "NAMED.mtx");
  const std::string tooLong(300, 'n');
  for (const std::string name : {"network_with_a_long_name.mtx", "a.b.c.mtx", "my net.mtx", "r\xC3\xA9seau.mtx",
                                 "x*y.mtx", "what?.mtx", ".hidden.mtx", "NETWOR~1.mtx"}) {
    Put(name, weights);
  }
  ASSERT_EQ(::mkfifo((dir / "pipe.mtx").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", dir / "device.mtx");
  fs::create_directory(dir / "folder.mtx");
  for (const std::string& name :
       {std::string("network_with_a_long_name.mtx"), std::string("a.b.c.mtx"), std::string("my net.mtx"),
        std::string("r\xC3\xA9seau.mtx"), std::string("x*y.mtx"), std::string("what?.mtx"), std::string(".hidden.mtx"),
        std::string("NETWOR~1.mtx"), std::string("NETWORK_WITH_A_LONG_NAME.MTX"), std::string("pipe.mtx"),
        std::string("device.mtx"), std::string("folder.mtx"), std::string("absent.mtx"), tooLong + ".mtx"}) {
    const Result report = RunRlx(dir, {"--format=rlx", "--", name});
    const Result picture = RunRlx(dir, {"--format=svg", "--", name});
    EXPECT_EQ(picture.status, report.status) << name << ": " << report.err << " / " << picture.err;
    if (report.status != 0) {
      EXPECT_EQ(picture.err, report.err) << name;
      continue;
    }
    // The stamp line, the report's second, stands in the picture's title.
    const size_t stampStart = report.out.find("\r\n") + 2;
    std::string stamp = report.out.substr(stampStart, report.out.find(':', stampStart) - stampStart);
    EXPECT_NE(picture.out.find(stamp.substr(stamp.find_first_not_of(' ')) + ":"), std::string::npos)
        << name << ": " << stamp;
  }
}

}  // namespace
}  // namespace rlx::batch_test
