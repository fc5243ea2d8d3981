#include "onnx/read_onnx_model.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

namespace rlx::onnx {
namespace {

const std::string kFixtures = RLX_SOURCE_DIR "/tests/fixtures/onnx/";
// The shared tail of the refusals for a graph of the wrong form. It begins with the colon, so an
// entry supplies only the words before it.
const std::string kEvaluates =
    ": rlx evaluates one chain of dense layers (Gemm, or MatMul and Add) from one input, with activations such as "
    "Relu, Sigmoid, Tanh or Softmax between them";

// The 2-3-2-2 network every form holds, (to, from).
native::Network SharedNetwork() {
  native::Network net;
  net.sizes = {2, 3, 2, 2};
  net.layers = {{3, 2, {0.5, -1.25, 2.0, 0.75, -0.375, 1.5}},
                {2, 3, {1.0, -0.5, 0.25, -2.5, 0.125, 3.0}},
                {2, 2, {0.625, -1.75, 1.5, 2.25}}};
  return net;
}

// Comparing bit patterns is stricter than comparing doubles, for which 0.0 equals -0.0.
std::vector<uint64_t> Bits(const std::vector<double>& values) {
  std::vector<uint64_t> bits;
  for (double value : values) bits.push_back(std::bit_cast<uint64_t>(value));
  return bits;
}

class EveryForm : public testing::TestWithParam<const char*> {};

TEST_P(EveryForm, GivesTheSameNetworkBitForBit) {
  const native::Network expected = SharedNetwork();
  const native::Network read = ReadOnnxModel(kFixtures + GetParam());
  EXPECT_EQ(read.sizes, expected.sizes);
  ASSERT_EQ(read.layers.size(), expected.layers.size());
  for (size_t k = 0; k < read.layers.size(); ++k) {
    SCOPED_TRACE("layer " + std::to_string(k));
    EXPECT_EQ(read.layers[k].rows, expected.layers[k].rows);
    EXPECT_EQ(read.layers[k].columns, expected.layers[k].columns);
    EXPECT_EQ(Bits(read.layers[k].values), Bits(expected.layers[k].values));
  }
  EXPECT_TRUE(read.inputNames.empty());
  EXPECT_TRUE(read.outputNames.empty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EveryForm,
                         testing::Values("gemm_transb.onnx", "gemm_no_transb.onnx", "gemm_alpha.onnx", "matmul_add.onnx",
                                         "float16.onnx", "float16_typed.onnx", "double.onnx", "double_typed.onnx",
                                         "external.onnx", "classifier.onnx", "constant_nodes.onnx",
                                         "initializers_as_inputs.onnx", "biases_and_activations.onnx",
                                         "matmul_add_constant.onnx",
                                         // The weights of models whose measures from data cannot run.
                                         "bias_matrix.onnx", "nan_bias.onnx", "softmax_first_axis.onnx",
                                         "two_activations.onnx", "activation_on_inputs.onnx", "log_softmax_output.onnx"));

using native::Activation;
using native::ActivationFunction;

struct Runnable {
  const char* file;
  std::vector<ActivationFunction> activations;
  std::vector<std::vector<double>> biases;
};

class RunnableModel : public testing::TestWithParam<Runnable> {};

TEST_P(RunnableModel, GivesItsBiasesAndActivations) {
  const native::Network read = ReadOnnxModel(kFixtures + GetParam().file);
  EXPECT_EQ(read.unrunnable, "");
  EXPECT_EQ(read.activations, GetParam().activations);
  EXPECT_EQ(read.biases, GetParam().biases);
}

const ActivationFunction kRelu{Activation::kRelu, 0.0}, kIdentity{Activation::kIdentity, 0.0}, kTanh{Activation::kTanh, 0.0};
const std::vector<std::vector<double>> kZeroBiases = {{0, 0, 0}, {0, 0}, {0, 0}}, kHalves = {{0.5, 0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}};

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RunnableModel,
    testing::Values(
        Runnable{"gemm_transb.onnx", {kRelu, kRelu, kIdentity}, kZeroBiases},
        Runnable{"external.onnx", {kRelu, kRelu, kIdentity}, kZeroBiases},
        Runnable{"gemm_no_transb.onnx", {{Activation::kLeakyRelu, 0.01}, {Activation::kLeakyRelu, 0.01}, kIdentity}, kZeroBiases},
        Runnable{"gemm_alpha.onnx", {{Activation::kElu, 1.0}, {Activation::kElu, 1.0}, kIdentity}, kZeroBiases},
        Runnable{"float16.onnx", {{Activation::kSoftplus, 0.0}, {Activation::kSoftplus, 0.0}, kIdentity}, kZeroBiases},
        Runnable{"matmul_add.onnx", {{Activation::kLogistic, 0.0}, kTanh, kIdentity}, kHalves},
        Runnable{"constant_nodes.onnx", {kTanh, kTanh, kIdentity}, kZeroBiases},
        // C of shape 1 x 3 times beta 0.5, a single value, none; factors of the activations; an
        // Identity after the output's softmax.
        Runnable{"biases_and_activations.onnx",
                 {{Activation::kLeakyRelu, 0.25}, {Activation::kElu, 0.5}, {Activation::kSoftmax, 0.0}},
                 {{0.25, -0.5, 1.0}, {0.25, 0.25}, {0, 0}}},
        // An Add of a Constant of shape 1 x 3; an Identity alone between two layers.
        Runnable{"matmul_add_constant.onnx", {kIdentity, kTanh, kIdentity}, {{1, 2, 3}, {0.5, 0.5}, {0.5, 0.5}}}),
    [](const testing::TestParamInfo<Runnable>& test) { return std::filesystem::path(test.param.file).stem().string(); });

struct Unrunnable {
  const char* file;
  std::string why;
};

class UnrunnableModel : public testing::TestWithParam<Unrunnable> {};

// The weights are read as before (EveryForm); the measures from data are told why they cannot run.
TEST_P(UnrunnableModel, NamesWhatTheMeasuresFromDataCannotRun) {
  const native::Network read = ReadOnnxModel(kFixtures + GetParam().file);
  EXPECT_EQ(read.unrunnable, GetParam().why);
  EXPECT_TRUE(read.biases.empty());
  EXPECT_TRUE(read.activations.empty());
}

const std::string kNoneOfThem =
    " is none of the activations the measures from data run (Relu, Sigmoid, Tanh, Softmax, LeakyRelu, Elu, Softplus, Identity)";

INSTANTIATE_TEST_SUITE_P(
    Fixtures, UnrunnableModel,
    testing::Values(
        Unrunnable{"double.onnx", "node 'act0' (Selu)" + kNoneOfThem},
        Unrunnable{"classifier.onnx", "node 'dropout' (Dropout)" + kNoneOfThem},
        Unrunnable{"log_softmax_output.onnx", "node 'logp' (LogSoftmax)" + kNoneOfThem},
        Unrunnable{"softmax_first_axis.onnx", "node 'act0' (Softmax) is taken over axis 0, not over its layer's units (the last axis)"},
        Unrunnable{"two_activations.onnx",
                   "node 'act0b' (Sigmoid) follows another activation, node 'act0' (Relu): the measures from data take one after a layer"},
        Unrunnable{"activation_on_inputs.onnx", "node 'squash' (Tanh) stands on the inputs, before the first dense layer"},
        Unrunnable{"bias_matrix.onnx",
                   "node 'fc0' (Gemm): initializer 'b0' has shape 4 x 3: a layer's biases are one value, or one for each of its 3 units (3, or 1 x 3)"},
        Unrunnable{"nan_bias.onnx", "node 'fc1' (Gemm): initializer 'b1' holds a bias that is infinite or not a number"}),
    [](const testing::TestParamInfo<Unrunnable>& test) { return std::filesystem::path(test.param.file).stem().string(); });

// Networks exported by torch.onnx.export, their parameters set by tools/make_onnx_fixtures.py:
// weight (to, from) (to * columns + from - 3) / 8, bias (to - 1) / 4.
TEST(ExportedModel, GivesPyTorchsParametersAndActivations) {
  const struct {
    const char* file;
    std::vector<size_t> sizes;
    std::vector<ActivationFunction> activations;
  } cases[] = {{"torch_tanh_softmax.onnx", {3, 4, 2}, {kTanh, {Activation::kSoftmax, 0.0}}},
               {"torch_relu_sigmoid.onnx", {3, 5, 4, 1}, {kRelu, {Activation::kLogistic, 0.0}, {Activation::kLogistic, 0.0}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const native::Network read = ReadOnnxModel(kFixtures + c.file);
    ASSERT_EQ(read.sizes, c.sizes);
    EXPECT_EQ(read.unrunnable, "");
    EXPECT_EQ(read.activations, c.activations);
    ASSERT_EQ(read.biases.size(), read.layers.size());
    for (size_t k = 0; k < read.layers.size(); ++k) {
      const native::WeightMatrix& layer = read.layers[k];
      std::vector<double> weights, biases;
      for (size_t to = 0; to < layer.rows; ++to) {
        biases.push_back((static_cast<double>(to) - 1) / 4);
        for (size_t from = 0; from < layer.columns; ++from) weights.push_back((static_cast<double>(to * layer.columns + from) - 3) / 8);
      }
      EXPECT_EQ(layer.values, weights) << "layer " << k;
      EXPECT_EQ(read.biases[k], biases) << "layer " << k;
    }
  }
}

struct Refusal {
  const char* file;
  // Compared with the whole of what(), so rewording a message in the reader means changing its
  // entry here.
  std::string message;
  bool notAModel = false;
};

class RefusedModel : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedModel, SaysWhyInOneLine) {
  try {
    ReadOnnxModel(kFixtures + GetParam().file);
    FAIL() << "read";
  } catch (const NotAModel& failure) {
    EXPECT_TRUE(GetParam().notAModel);
    EXPECT_EQ(failure.what(), GetParam().message);
  } catch (const native::ReadFailure& failure) {
    EXPECT_FALSE(GetParam().notAModel);
    EXPECT_EQ(failure.what(), GetParam().message);
  }
}

const std::string kUnparsed = "not an ONNX model: it does not parse as one (another kind of file, or cut short)";

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RefusedModel,
    testing::Values(
        Refusal{"conv.onnx", "node 'conv' (Conv) is neither a dense layer nor an activation" + kEvaluates},
        Refusal{"batchnorm.onnx", "node 'norm' (BatchNormalization) is neither a dense layer nor an activation" + kEvaluates},
        Refusal{"skip_connection.onnx", "node 'skip' (Add) reads 'h0', which another node reads too (a branch or a skip connection)" + kEvaluates},
        Refusal{"second_input.onnx", "input 'x_extra' is a second input beside 'x'" + kEvaluates},
        Refusal{"unknown_operator.onnx", "node 'act0' (Frobnicate) is neither a dense layer nor an activation" + kEvaluates},
        Refusal{"trans_a.onnx", "node 'fc1' (Gemm) transposes its input (transA = 1)" + kEvaluates},
        Refusal{"weight_from_node.onnx", "node 'fc1' (Gemm) takes its weight 'W1t' from another node, not from an initializer" + kEvaluates},
        Refusal{"one_layer.onnx", "node 'fc0' (Gemm) is the only dense layer: rlx evaluates networks with at least one hidden layer"},
        Refusal{"disconnected.onnx", "the graph does not connect: input 'x' leads to none of its outputs"},
        Refusal{"layers_do_not_chain.onnx", "node 'fc1' (Gemm) takes 4 values, but the layer before it gives 3"},
        Refusal{"int_weights.onnx", "initializer 'W1' holds INT64 values: rlx reads float, double and float16 weights"},
        Refusal{"nan_weight.onnx", "initializer 'W2' holds a weight that is infinite or not a number"},
        Refusal{"external_dotdot.onnx", "initializer 'W0': its external data '../onnx/external.weights' leads out of the model's folder through '..'"},
        Refusal{"external_absolute.onnx",
                "initializer 'W0': its external data '/tmp/external.weights' is an absolute path; rlx reads external data only from the model's folder"},
        Refusal{"external_missing.onnx", "initializer 'W0': cannot open its external data 'missing.weights': No such file or directory"},
        // What ONNX's checker refuses, and shapes, types and factors no network has.
        Refusal{"duplicate_initializer.onnx", "tensor 'W1' is defined twice: by two initializers"},
        Refusal{"constant_shadows_initializer.onnx", "tensor 'W1' is defined twice: as an initializer and by node 'const_W1' (Constant)"},
        Refusal{"duplicate_output.onnx", "tensor 'h0' is defined twice: by node 'act0' (Relu) and by node 'copy' (Identity)"},
        Refusal{"raw_and_typed.onnx", "tensor 'W1' holds both raw_data and typed values (float_data)"},
        Refusal{"constant_raw_and_typed.onnx", "tensor 'W1' holds both raw_data and typed values (float_data)"},
        Refusal{"overflowing_shape.onnx", "tensor 'W2': shape (4611686018427387904, 2) is too large"},
        Refusal{"shape_beyond_file.onnx", "tensor 'W2': shape (1000000, 2) is too large"},
        Refusal{"typed_shape_beyond_file.onnx", "tensor 'W2': shape (1000000, 2) is too large"},
        Refusal{"external_beyond_file.onnx", "tensor 'W2': shape (1000000, 2) is too large"},
        Refusal{"unknown_data_type.onnx",
                "initializer 'W1' holds values of data type 99, which ONNX does not define: rlx reads float, double and float16 weights"},
        Refusal{"nan_alpha.onnx", "node 'fc1' (Gemm) has alpha nan, which is not a finite number"},
        Refusal{"infinite_beta.onnx", "node 'fc1' (Gemm) has beta -inf, which is not a finite number"},
        Refusal{"long_name.onnx", "node '\\x1b[2Jnnnnnnnnnnnnnnnnnnnn'... (Frobnicate) is neither a dense layer nor an activation" + kEvaluates},
        Refusal{"truncated.onnx", "not a complete ONNX model: at byte 303 a field runs past the end of the file"},
        Refusal{"random.bin", kUnparsed, true},
        Refusal{"no such file.onnx", "cannot open: No such file or directory"}, Refusal{"", "is a directory"}),
    [](const testing::TestParamInfo<Refusal>& test) {
      std::string name;
      for (const char* c = test.param.file; *c != '\0' && *c != '.'; ++c) name += std::isalnum(*c) != 0 ? *c : '_';
      return name.empty() ? std::string("folder") : name;
    });

// A link in the model's folder that leads out of it is refused as ".." is, whatever the location says.
TEST(ExternalData, ThroughALinkOutOfTheFolderIsRefused) {
  const std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("rlx-onnx-link-" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch / "model");
  std::filesystem::copy_file(kFixtures + "external.weights", scratch / "outside.weights");
  std::filesystem::copy_file(kFixtures + "external_link.onnx", scratch / "model" / "net.onnx");
  std::filesystem::create_symlink("../outside.weights", scratch / "model" / "link.weights");
  std::string message;
  try {
    ReadOnnxModel((scratch / "model" / "net.onnx").string());
  } catch (const native::ReadFailure& failure) {
    message = failure.what();
  }
  // The same link inside the folder is followed.
  std::filesystem::rename(scratch / "outside.weights", scratch / "model" / "inside.weights");
  std::filesystem::remove(scratch / "model" / "link.weights");
  std::filesystem::create_symlink("inside.weights", scratch / "model" / "link.weights");
  const native::Network inside = ReadOnnxModel((scratch / "model" / "net.onnx").string());
  std::filesystem::remove_all(scratch);
  EXPECT_EQ(message, "initializer 'W0': its external data 'link.weights' leads out of the model's folder through a link");
  EXPECT_EQ(inside.sizes, SharedNetwork().sizes);
}

// Reading must never wait for a FIFO's writer or a device: an open that blocks ends the test
// program at the alarm instead of hanging it.
TEST(SpecialFiles, AreRefusedWithoutWaiting) {
  const std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("rlx-onnx-special-" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  std::filesystem::copy_file(kFixtures + "external.onnx", scratch / "net.onnx");
  const std::filesystem::path data = scratch / "external.weights";
  const struct {
    const char* kind;
    std::function<bool()> make;  // false where this machine cannot make one
    std::string path, message;
  } cases[] = {
      {"fifo as external data", [&] { return mkfifo(data.c_str(), 0600) == 0; }, "net.onnx",
       "initializer 'W0': its external data 'external.weights' is a FIFO, not a regular file"},
      {"device as external data", [&] { return mknod(data.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }, "net.onnx",
       "initializer 'W0': its external data 'external.weights' is a device, not a regular file"},
      {"folder as external data", [&] { return std::filesystem::create_directory(data); }, "net.onnx",
       "initializer 'W0': its external data 'external.weights' is a directory"},
      {"fifo as model", [&] { return mkfifo((scratch / "fifo.onnx").c_str(), 0600) == 0; }, "fifo.onnx", "is a FIFO, not a regular file"},
      {"device as model", [] { return true; }, "/dev/zero", "is a device, not a regular file"},
  };
  alarm(10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::filesystem::remove_all(data);
    if (!c.make()) {
      std::cout << "cannot make a " << c.kind << " here: " << std::strerror(errno) << "\n";
      continue;
    }
    const std::string path = c.path.front() == '/' ? c.path : (scratch / c.path).string();
    try {
      ReadOnnxModel(path);
      ADD_FAILURE() << "read";
    } catch (const native::ReadFailure& failure) {
      EXPECT_EQ(failure.what(), c.message);
    }
  }
  alarm(0);
  std::filesystem::remove_all(scratch);
}

// The network really trained and exported by PyTorch: its relevance, computed here as a plain
// product of the absolute matrices, is what numpy computed from the trained parameters.
TEST(TrainedModel, GivesTheRelevanceComputedApart) {
  const native::Network net = ReadOnnxModel(kFixtures + "torch_trained.onnx");
  ASSERT_EQ(net.sizes, (std::vector<size_t>{4, 6, 5, 3}));
  std::vector<std::vector<double>> relevance(4, std::vector<double>(4, 0.0));
  for (size_t i = 0; i < 4; ++i) relevance[i][i] = 1.0;
  for (const native::WeightMatrix& layer : net.layers) {
    std::vector<std::vector<double>> next(4, std::vector<double>(layer.rows, 0.0));
    for (size_t i = 0; i < 4; ++i) {
      for (size_t to = 0; to < layer.rows; ++to) {
        for (size_t from = 0; from < layer.columns; ++from) next[i][to] += relevance[i][from] * std::fabs(layer(to, from));
      }
    }
    relevance = next;
  }
  std::ifstream expected(kFixtures + "torch_trained.relevance");
  std::string line;
  std::getline(expected, line);  // the heading
  for (size_t i = 0; i < 4; ++i) {
    std::getline(expected, line);
    std::istringstream values(line);
    for (size_t o = 0; o < 3; ++o) {
      double value = 0;
      values >> value;
      EXPECT_NEAR(relevance[i][o], value, 1e-12 * value) << "input " << i << ", output " << o;
    }
  }
}

}  // namespace
}  // namespace rlx::onnx
