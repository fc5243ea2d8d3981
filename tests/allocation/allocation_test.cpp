// Every allocation of a batch run failed in turn, one run for each: the run either succeeds as
// it does without the failure, or the file ends with the message for it, and nothing else is
// said; no file is left half-written. Then the real binary under an address-space limit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/dispatch.h"
#include "failing_allocator.h"
#include "onnx/proto.h"

namespace rlx {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

const fs::path kSource = RLX_SOURCE_DIR;

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

constexpr const char* kTiny =
    "NETHERLOOM simulator      trained weight matrix\r\n"
    "run 17      epochs 5000      final error 0.0093\r\n"
    "weights matrix 3 2 4 1 \r\n"
    " -7.240  6.879\r\n  5.223 -4.850\r\n -0.090 -1.000\r\n  3.002  5.717\r\n\r\n"
    " -8.042 -9.339  6.648 -1.331\r\n";

// The fixtures of every case, in a folder of their own.
class Folder {
 public:
  Folder() : path_(fs::temp_directory_path() / ("rlx-allocation-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
    WriteText(path_ / "TINY.mtx", kTiny);
    WriteText(path_ / "TINY.DEF",
              "NETHERLOOM network definition\r\nlayers 3   inputs 2   outputs 1\r\nRainfallSunshine\r\n"
              "Harvest \r\nminimum error 0.0100   epochs 5000\r\nlearning rate 0.25\r\n");
    WriteText(path_ / "RUN2.mtx", kTiny);
    WriteText(path_ / "fields.csv", "Rainfall,Sunshine,Harvest\n0.2,0.9,0.1\n0.8,0.3,0.9\n\"0.5\",0.5,0.6\n0.9,0.8,0.4\n");
    WriteText(path_ / "named.mtx", kTiny);
    WriteText(path_ / "named.names", "rain,\"sun, hours\"\nharvest\n");
    WriteText(path_ / "net.txt", kTiny);
    WriteText(path_ / "net.names", "rain,sun\nharvest\n");
    fs::copy_file(kSource / "tests/fixtures/onnx/classifier.onnx", path_ / "classifier.onnx");
    fs::copy_file(kSource / "tests/fixtures/onnx/external.onnx", path_ / "external.onnx");
    fs::copy_file(kSource / "tests/fixtures/onnx/external.weights", path_ / "external.weights");
    fs::copy_file(kSource / "tests/fixtures/numpy/accepted/compressed.npz", path_ / "compressed.npz");
    fs::copy_file(kSource / "tests/fixtures/numpy/accepted/dtype_f4_little.npz", path_ / "plain.npz");
  }
  ~Folder() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  const fs::path& path() const { return path_; }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(path_)) names.insert(entry.path().filename());
    return names;
  }

 private:
  fs::path path_;
};

// The stamp's date and time, which two runs a second apart do not share.
std::string WithoutStamps(const std::string& text) {
  static const std::regex stamp("[0-9]{2}-[0-9]{2}-[0-9]{4}( @ |T| )[0-9]{2}:[0-9]{2}(:[0-9]{2})?");
  return std::regex_replace(text, stamp, "(stamp)");
}

struct Outcome {
  int status = 0;
  std::string out, err;
};

// A stream of the run's own, with a buffer of its own so that writing to it allocates nothing.
class Capture {
 public:
  Capture() : file_(std::tmpfile()) { std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_); }
  ~Capture() { std::fclose(file_); }
  std::FILE* file() const { return file_; }
  std::string Take() {
    std::fflush(file_);
    std::string text;
    std::rewind(file_);
    char block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, file_)) > 0;) text.append(block, got);
    std::rewind(file_);
    if (ftruncate(fileno(file_), 0) != 0) text += "(cannot truncate)";
    return text;
  }

 private:
  std::FILE* file_;
  char buffer_[1 << 16];
};

struct Case {
  const char* title;
  std::vector<std::string> arguments;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.title; }

const Case kCases[] = {
    {"weight text with its definition file, as CSV", {"--format=csv", "TINY.mtx"}},
    {"weight text with a names file, as JSON", {"--format=json", "named.mtx"}},
    {"an ONNX model", {"--format=csv", "classifier.onnx"}},
    {"an ONNX model with external data", {"--format=json", "external.onnx"}},
    {"a compressed NumPy archive", {"--format=csv", "compressed.npz"}},
    {"a NumPy archive, as JSON", {"--format=json", "plain.npz"}},
    {"the signed measure", {"--format=csv", "--measure=signed", "TINY.mtx"}},
    {"the share", {"--format=csv", "--measure=share", "classifier.onnx"}},
    {"Garson's index", {"--format=csv", "--measure=garson", "TINY.mtx"}},
    {"the CSV writer", {"--format=csv", "--write", "TINY.mtx"}},
    {"the JSON writer", {"--format=json", "--write", "named.mtx"}},
    {"the SVG writer", {"--format=svg", "--write", "TINY.mtx"}},
    {"the SVG picture to standard output", {"--format=svg", "classifier.onnx"}},
    {"the summary as CSV", {"--format=csv", "--summary", "TINY.mtx", "RUN2.mtx"}},
    {"the summary as SVG", {"--format=svg", "--summary", "TINY.mtx", "RUN2.mtx"}},
    {"the summary as JSON", {"--format=json", "--summary", "TINY.mtx", "RUN2.mtx"}},
    {"several files, one of them a model", {"--format=csv", "TINY.mtx", "plain.npz"}},
    {"weight text written again", {"--format=mtx", "named.mtx"}},
    {"a weight file written with its definition file", {"--format=mtx", "--write", "net.txt"}},
    {"the program's own report", {"TINY.mtx"}},
    {"the measures from data, with their agreement",
     {"--format=json", "--measure=relevance,gradient,sensitivity,integrated-gradients,permutation", "--target=Harvest",
      "--score=r2", "--ig-steps=3", "--repeats=2", "--data=fields.csv", "--activations=tanh,logistic", "TINY.mtx"}},
    {"the profile", {"--format=csv", "--measure=profile", "--profile-points=4", "--data=fields.csv",
                     "--activations=tanh,logistic", "TINY.mtx"}},
    {"the measures from data side by side", {"--format=svg", "--measure=garson,sensitivity", "--data=fields.csv",
                                             "--activations=tanh,logistic", "TINY.mtx"}},
};

// What a run that met a failed allocation may say: one line for each file it failed, or one for
// the summary or the run. The program itself, where it runs (--format=rlx), words it its own way.
bool SaysOnlyNotEnoughMemory(const std::string& err) {
  static const std::regex line(
      "rlx: (([^:\n]+: (line [0-9]+: )?not enough memory for the network)|not enough memory for the summary|"
      "not enough memory|[^:\n]+: not enough memory for the data|[^:\n]+: Out of memory in module RLX +at address [0-9A-F]{4}:[0-9A-F]{4})\n");
  std::string rest = err;
  std::smatch match;
  if (rest.empty()) return false;
  while (!rest.empty()) {
    if (!std::regex_search(rest, match, line, std::regex_constants::match_continuous)) return false;
    rest = match.suffix();
  }
  return true;
}

// The run's error lines without the warnings the run gives when nothing fails.
std::string WithoutWarningsOf(const std::string& err, const std::string& expected) {
  std::istringstream lines(err);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(": warning: ") != std::string::npos && expected.find(line + "\n") != std::string::npos) continue;
    kept += line + "\n";
  }
  return kept;
}

class AllocationFailure : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    before_ = fs::current_path();
    fs::current_path(folder_.path());
  }
  void TearDown() override { fs::current_path(before_); }

  Outcome Run(const std::vector<std::string>& arguments) {
    Outcome outcome;
    outcome.status = cli::RunCommandLine(arguments, "0", out_.file(), err_.file()).value_or(-1);
    return outcome;
  }
  Outcome Finish(Outcome outcome) {
    outcome.out = WithoutStamps(out_.Take());
    outcome.err = err_.Take();
    return outcome;
  }

  Folder folder_;
  fs::path before_;
  Capture out_, err_;
};

TEST_P(AllocationFailure, EveryAllocationFailedInTurnGivesTheMessageOrTheResult) {
  const Case& c = GetParam();
  const Outcome expected = Finish(Run(c.arguments));
  ASSERT_EQ(expected.status, 0) << expected.err;
  const std::set<std::string> written = folder_.Names();
  long failures = 0, successes = 0;
  for (long k = 1;; ++k) {
    allocation::FailAllocation(k);
    Outcome outcome = Run(c.arguments);
    const bool dealt = allocation::Disarm();
    outcome = Finish(std::move(outcome));
    if (!dealt) {
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.out, expected.out);
      break;
    }
    if (outcome.status == 0 && outcome.err == expected.err && outcome.out == expected.out) {
      ++successes;
    } else {
      ++failures;
      EXPECT_EQ(outcome.status, 1) << "allocation " << k << ": " << outcome.err << "\n" << outcome.out;
      EXPECT_TRUE(SaysOnlyNotEnoughMemory(WithoutWarningsOf(outcome.err, expected.err)))
          << "allocation " << k << ":\n" << outcome.err;
    }
    // Nothing half-written stays behind (an output written before stays as it was).
    EXPECT_EQ(folder_.Names(), written) << "allocation " << k;
    if (HasFailure()) break;
  }
  EXPECT_GT(failures, 0) << "no allocation failed the run: the hook did not reach it";
  std::printf("%s: %ld allocations failed the run, %ld were made up for\n", c.title, failures, successes);
}

INSTANTIATE_TEST_SUITE_P(EachReaderMeasureWriterAndTheSummary, AllocationFailure, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                           std::string name;
                           for (const char* p = param.param.title; *p != '\0'; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

TEST(AllocationHook, ReachesTheCLibraries) {
  if (!allocation::CAllocationsFail()) GTEST_SKIP() << "the sanitizer's allocator serves the C libraries";
  allocation::FailAllocation(1);
  void* block = std::malloc(16);
  EXPECT_TRUE(allocation::Disarm());
  EXPECT_EQ(block, nullptr);
  std::free(block);
}

// The real binary under `ulimit -v`, on files made here: large enough that the limit is met in
// the middle of reading or measuring them, with a small file after each that still gets its rows.
class AddressSpaceLimit : public testing::Test {
 protected:
  void SetUp() override {
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
  }

  static Outcome RunLimited(long kilobytes, const std::string& arguments) {
    const std::string command = "ulimit -v " + std::to_string(kilobytes) + " && exec " RLX_BINARY " " + arguments +
                                " >out.txt 2>err.txt";
    Outcome outcome;
    const int status = std::system(command.c_str());
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = ReadText("out.txt");
    outcome.err = ReadText("err.txt");
    return outcome;
  }

  void SetUpFolder() {
    before_ = fs::current_path();
    fs::current_path(folder_.path());
  }
  void TearDown() override {
    if (!before_.empty()) fs::current_path(before_);
  }

  Folder folder_;
  fs::path before_;
};

// 1,000 inputs, 26,214 hidden units, 2 outputs: 100 MiB of float weights.
void WriteLargeModel(const fs::path& path) {
  constexpr size_t kInputs = 1000, kHidden = 26214, kOutputs = 2;
  onnx::proto::ModelProto model;
  model.set_ir_version(7);
  onnx::proto::GraphProto& graph = *model.mutable_graph();
  graph.add_input()->set_name("x");
  graph.add_output()->set_name("y");
  auto weights = [&](const std::string& name, size_t from, size_t to) {
    onnx::proto::TensorProto& tensor = *graph.add_initializer();
    tensor.set_name(name);
    tensor.set_data_type(onnx::proto::TensorProto::FLOAT);
    tensor.add_dims(static_cast<int64_t>(from));
    tensor.add_dims(static_cast<int64_t>(to));
    std::string& raw = *tensor.mutable_raw_data();
    const float one = 1.0f;
    raw.resize(from * to * sizeof one);
    for (size_t at = 0; at < from * to; ++at) std::memcpy(raw.data() + at * sizeof one, &one, sizeof one);
  };
  weights("W0", kInputs, kHidden);
  weights("W1", kHidden, kOutputs);
  for (const auto& [from, weight, to] : {std::array<const char*, 3>{"x", "W0", "h"}, {"h", "W1", "y"}}) {
    onnx::proto::NodeProto& node = *graph.add_node();
    node.set_op_type("MatMul");
    node.add_input(from);
    node.add_input(weight);
    node.add_output(to);
  }
  std::ofstream file(path, std::ios::binary);
  ASSERT_TRUE(model.SerializeToOstream(&file));
}

// One line of 20,000,000 weights: one hidden unit of that many inputs.
void WriteLongLine(const fs::path& path) {
  constexpr size_t kInputs = 20'000'000;
  std::ofstream file(path, std::ios::binary);
  file << "NETHERLOOM simulator      trained weight matrix\r\nrun 1      epochs 1      final error 0.1\r\n"
       << "weights matrix 3 " << kInputs << " 1 1 \r\n";
  const std::string weights = [] {
    std::string line;
    for (size_t k = 0; k < kInputs; ++k) line += " 1";
    return line;
  }();
  file << weights << "\r\n\r\n 1\r\n";
}

TEST_F(AddressSpaceLimit, ALargeModelEndsWithTheMessageAndTheNextFileGoesOn) {
  SetUpFolder();
  WriteLargeModel("large.onnx");
  WriteLongLine("long.mtx");
  const struct {
    const char* arguments;
    long kilobytes;
    const char* failing;
  } cases[] = {
      {"--format=csv large.onnx TINY.mtx", 150'000, "large.onnx"},
      {"--format=csv large.onnx TINY.mtx", 300'000, "large.onnx"},
      {"--format=json large.onnx TINY.mtx", 300'000, "large.onnx"},
      {"--format=csv long.mtx TINY.mtx", 400'000, "long.mtx"},
      {"--format=json long.mtx TINY.mtx", 600'000, "long.mtx"},
      {"--format=csv --measure=garson long.mtx TINY.mtx", 800'000, "long.mtx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.arguments) + " under " + std::to_string(c.kilobytes) + " KiB");
    const Outcome outcome = RunLimited(c.kilobytes, c.arguments);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(SaysOnlyNotEnoughMemory(outcome.err)) << outcome.err;
    EXPECT_NE(outcome.err.find(std::string("rlx: ") + c.failing + ": "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.out.find("TINY.mtx"), std::string::npos) << outcome.out;
  }
}

// So little address space that the model readers' module cannot be mapped: the model's file
// says so in the same words, and the weight text after it is still evaluated.
TEST_F(AddressSpaceLimit, AModuleThatCannotBeMappedIsNotEnoughMemory) {
  SetUpFolder();
  int refused = 0;
  for (long kilobytes = 6'000; kilobytes <= 40'000; kilobytes += 2'000) {
    SCOPED_TRACE(std::to_string(kilobytes) + " KiB");
    const Outcome outcome = RunLimited(kilobytes, "--format=csv classifier.onnx TINY.mtx");
    // Too little for rlx itself to start (the loader's own failure), or enough for all of it.
    if (outcome.status == 127 || outcome.status == 0) continue;
    ++refused;
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err.rfind("rlx: classifier.onnx: not enough memory for the network\n", 0), 0u) << outcome.err;
    EXPECT_TRUE(SaysOnlyNotEnoughMemory(outcome.err)) << outcome.err;
    // The weight text after it gets its rows, or the same message where even it does not fit.
    EXPECT_NE((outcome.out + outcome.err).find("TINY.mtx"), std::string::npos) << outcome.out;
  }
  EXPECT_GT(refused, 0) << "no limit fell between what rlx and what the module needs";
}

}  // namespace
}  // namespace rlx
