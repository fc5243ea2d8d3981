#include "numpy/numpy_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "native/file_kind.h"

namespace rlx::numpy {
namespace {

namespace fs = std::filesystem;
using native::Network;
using native::ReadFailure;
using native::WeightMatrix;

// Written by tools/make_numpy_fixtures.py.
fs::path Fixture(const std::string& name) { return fs::path(RLX_SOURCE_DIR) / "tests" / "fixtures" / "numpy" / name; }

// Reads through istreambuf_iterator, which skips no whitespace, so the bytes arrive unaltered. A
// file that cannot be opened gives an empty vector rather than an error.
std::vector<std::byte> Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> chars{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::byte> bytes(chars.size());
  std::transform(chars.begin(), chars.end(), bytes.begin(), [](char c) { return std::byte(c); });
  return bytes;
}

// The shared 2-3-2-2 test network, every weight exact in float16.
Network TestNetwork() {
  Network network;
  network.sizes = {2, 3, 2, 2};
  // Here rows are a layer's units and columns its inputs: 3 rows and 2 columns lead from 2 inputs
  // to 3 units, with 3 * 2 = 6 values. An .npz matrix has its inputs along the first axis, (2, 3)
  // for this layer, so the comparison also covers the change of layout.
  network.layers = {WeightMatrix{3, 2, {0.5, -1.25, 2.0, 0.75, -0.375, 1.5}},
                    WeightMatrix{2, 3, {1.0, -0.5, 0.25, -2.5, 0.125, 3.0}},
                    WeightMatrix{2, 2, {0.625, -1.75, 1.5, 2.25}}};
  return network;
}

// The ASSERT checks on counts and shapes return from this function at once, which keeps the loops
// below from indexing past the end of a shorter network. They do not end the calling test.
void ExpectSameBits(const Network& actual, const Network& expected) {
  ASSERT_EQ(actual.sizes, expected.sizes);
  ASSERT_EQ(actual.layers.size(), expected.layers.size());
  for (size_t k = 0; k < expected.layers.size(); ++k) {
    const WeightMatrix &a = actual.layers[k], &e = expected.layers[k];
    ASSERT_EQ(a.rows, e.rows) << "layer " << k;
    ASSERT_EQ(a.columns, e.columns) << "layer " << k;
    ASSERT_EQ(a.values.size(), e.values.size()) << "layer " << k;
    for (size_t v = 0; v < e.values.size(); ++v) {
      // Comparing bit patterns allows no tolerance and tells 0.0 from -0.0. It can be this strict
      // for half, single and double precision files alike because each weight is exact in the
      // narrowest of them.
      EXPECT_EQ(std::bit_cast<uint64_t>(a.values[v]), std::bit_cast<uint64_t>(e.values[v])) << "layer " << k << " value " << v;
    }
  }
  // An .npz brings no input or output names, so both lists must stay empty.
  EXPECT_TRUE(actual.inputNames.empty() && actual.outputNames.empty());
}

class AcceptedArchiveTest : public ::testing::TestWithParam<const char*> {};

TEST_P(AcceptedArchiveTest, HoldsTheTestNetwork) {
  const fs::path path = Fixture(std::string("accepted/") + GetParam());
  ExpectSameBits(ReadNpzNetwork(path), TestNetwork());
  ExpectSameBits(ReadNpzNetwork(Contents(path)), TestNetwork());
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormNumPyWrites, AcceptedArchiveTest,
    ::testing::Values("stored.npz", "compressed.npz", "keras_biases.npz", "keras_biases_compressed.npz",
                      "fortran_order.npz", "fortran_order_compressed.npz", "dtype_f2_little.npz", "dtype_f2_big.npz",
                      "dtype_f4_little.npz", "dtype_f4_big.npz", "dtype_f8_little.npz", "dtype_f8_big.npz",
                      "version_1.npz", "version_2.npz", "version_3.npz", "zip64_throughout.npz", "no_zip64.npz",
                      "twelve_arrays.npz", "named.npz", "numbered_then_named.npz", "sklearn_biases.npz",
                      "keras_first_without_bias.npz",
                      // The weights of archives whose 1-D arrays are no layer's biases.
                      "bias_of_another_length.npz", "batchnorm_after_layer.npz", "bias_before_any_matrix.npz",
                      "nan_bias.npz"),
    [](const auto& test) { return fs::path(test.param).stem().string(); });

struct Biases {
  const char* name;
  std::vector<std::vector<double>> biases;
  std::string unrunnable;
};

class BiasesTest : public ::testing::TestWithParam<Biases> {};

// Each 1-D array the bias of the matrix before it, or all after all the matrices; or why the
// measures from data cannot take them (the weights read as ever, above).
TEST_P(BiasesTest, AreTheOnesBesideTheirMatrices) {
  const fs::path path = Fixture(std::string("accepted/") + GetParam().name);
  for (const Network& read : {ReadNpzNetwork(path), ReadNpzNetwork(Contents(path))}) {
    EXPECT_EQ(read.biases, GetParam().biases);
    EXPECT_EQ(read.unrunnable, GetParam().unrunnable);
    EXPECT_TRUE(read.activations.empty());
  }
}

const std::vector<std::vector<double>> kTestBiases = {{-0.5, 0.0, 0.5}, {-0.5, 0.5}, {-0.5, 0.5}};

INSTANTIATE_TEST_SUITE_P(
    InTheOrdersFrameworksWrite, BiasesTest,
    ::testing::Values(
        Biases{"stored.npz", {}, ""},
        Biases{"keras_biases.npz", kTestBiases, ""},
        Biases{"keras_biases_compressed.npz", kTestBiases, ""},
        Biases{"sklearn_biases.npz", kTestBiases, ""},
        Biases{"keras_first_without_bias.npz", {{0.0, 0.0, 0.0}, {-0.5, 0.5}, {-0.5, 0.5}}, ""},
        Biases{"bias_of_another_length.npz", {}, "array arr_1, shape (2,), is the bias of array arr_0, shape (2, 3), whose layer has 3 units"},
        Biases{"batchnorm_after_layer.npz", {},
               "array arr_2, shape (3,), is a second 1-D array after array arr_0, shape (2, 3), beside array arr_1, shape (3,): a "
               "layer has one bias (a normalization between layers holds several)"},
        Biases{"twelve_arrays.npz", {},
               "array arr_2, shape (3,), is a second 1-D array after array arr_0, shape (2, 3), beside array arr_1, shape (3,): a "
               "layer has one bias (a normalization between layers holds several)"},
        Biases{"bias_before_any_matrix.npz", {}, "array arr_0, shape (3,), comes before any weight matrix, so it is the bias of no layer"},
        Biases{"nan_bias.npz", {}, "array arr_3, shape (2,), holds a bias that is infinite or not a number"}),
    [](const auto& test) { return fs::path(test.param.name).stem().string(); });

// The message is the whole text of the exception, not a part of it. It holds no file name, since
// the caller of the readers adds that.
struct RefusedFile {
  const char* name;
  const char* message;
};

class RefusedFileTest : public ::testing::TestWithParam<RefusedFile> {};

// Chooses the reader by extension, so .npy and .npz cases can share one table. This and
// ReadFixtureBytes have the same signature, which lets the test loop over the two.
Network ReadFixture(const fs::path& path) {
  return path.extension() == ".npy" ? ReadNpyNetwork(path) : ReadNpzNetwork(path);
}

Network ReadFixtureBytes(const fs::path& path) {
  const std::vector<std::byte> bytes = Contents(path);
  return path.extension() == ".npy" ? ReadNpyNetwork(bytes) : ReadNpzNetwork(bytes);
}

TEST_P(RefusedFileTest, IsRefusedWithItsMessage) {
  const fs::path path = Fixture(std::string("refused/") + GetParam().name);
  for (const auto read : {&ReadFixture, &ReadFixtureBytes}) {
    try {
      read(path);
      // ADD_FAILURE records the failure and goes on, so the second reader is still tried when the
      // first accepts the file.
      ADD_FAILURE() << "accepted";
    } catch (const ReadFailure& failure) {
      EXPECT_STREQ(failure.what(), GetParam().message);
    }
  }
}

// The cases stop at different stages: truncated.npz fails on opening, zip_bomb.npz in the check of
// the members, while empty.npz is a valid archive that fails only for want of a matrix. In
// header_longer_than_data.npz the 2400 bytes are 2 * 300 elements of 4 bytes. In
// header_huge_shape.npz the 4000000000 * 4000000000 = 1.6e19 elements still fit 64 bits, but at 2
// bytes or more each their byte count does not, so the size calculation has to notice overflow.
INSTANTIATE_TEST_SUITE_P(
    WithAMessageNamingTheArray, RefusedFileTest,
    ::testing::Values(
        RefusedFile{"not_chaining.npz",
                    "array arr_1, shape (2, 2), takes 2 inputs, but the one before it, array arr_0, shape (2, 3), gives 3: the shapes do not chain (each matrix holds its layer's inputs along its first axis)"},
        RefusedFile{"int_dtype.npz",
                    "array arr_1, shape (3, 2), has elements of type '<i4'; rlx reads float16, float32 and float64 ('<f2', '<f4', '<f8', '>f2', '>f4', '>f8')"},
        RefusedFile{"three_dimensions.npz",
                    "array arr_1, shape (3, 2, 1), has 3 dimensions; rlx reads 2-D weight matrices and 1-D biases"},
        RefusedFile{"scalar.npz",
                    "array arr_1, shape (), has 0 dimensions; rlx reads 2-D weight matrices and 1-D biases"},
        RefusedFile{"empty_layer.npz",
                    "array arr_1, shape (3, 0), is a layer without units"},
        RefusedFile{"one_matrix.npz",
                    "one weight matrix only, array arr_0, shape (2, 3): a network needs a hidden layer, so two matrices at least"},
        RefusedFile{"biases_only.npz",
                    "no weight matrix in the archive (no 2-D array)"},
        RefusedFile{"nan_weight.npz",
                    "array arr_1, shape (3, 2), holds nan at [0, 1]; rlx takes finite weights only"},
        RefusedFile{"lone_matrix.npy",
                    "a lone .npy matrix, shape (2, 3), is a network without a hidden layer; save the network's matrices together in an .npz archive (np.savez)"},
        RefusedFile{"lone_three_dimensions.npy",
                    "the array, shape (2, 2, 2), has 3 dimensions; rlx reads 2-D weight matrices and 1-D biases"},
        RefusedFile{"truncated.npz",
                    "not a whole zip archive: the end of its central directory is missing (cut short?)"},
        RefusedFile{"not_a_zip.npz",
                    "not a whole zip archive: the end of its central directory is missing (cut short?)"},
        RefusedFile{"empty.npz",
                    "no weight matrix in the archive (no 2-D array)"},
        RefusedFile{"corrupt_member.npz",
                    "array arr_1 is damaged: its checksum does not match its data"},
        RefusedFile{"corrupt_deflate.npz",
                    "array arr_1 is damaged: its compressed data cannot be inflated"},
        RefusedFile{"header_longer_than_data.npz",
                    "array arr_0, shape (2, 300), needs 2400 bytes of data, but holds 24"},
        RefusedFile{"header_huge_shape.npz",
                    "array arr_0, shape (4000000000, 4000000000), needs more bytes than any file holds"},
        RefusedFile{"data_past_shape.npz",
                    "array arr_0, shape (2, 3), holds 4 bytes past the end of its data"},
        RefusedFile{"header_not_a_literal.npz",
                    "array arr_0: its header is not one NumPy writes: 'shape' is not a tuple, at byte 50 of the header"},
        RefusedFile{"object_dtype.npz",
                    "array arr_0, shape (2,), has elements of type '|O'; rlx reads float16, float32 and float64 ('<f2', '<f4', '<f8', '>f2', '>f4', '>f8')"},
        RefusedFile{"not_npy_member.npz",
                    "member notes.txt is not a .npy array"},
        RefusedFile{"duplicate_name.npz",
                    "a damaged zip archive: two of its members have the same name"},
        RefusedFile{"bzip2_member.npz",
                    "member arr_0.npy is compressed by method 12; rlx reads members stored or deflated, as NumPy writes them"},
        RefusedFile{"claims_impossible_size.npz",
                    "member arr_0.npy claims a size that its compressed data cannot hold"},
        RefusedFile{"zip_bomb.npz",
                    "the archive's members expand to more than 100 times its size: a zip bomb, not weights"}),
    [](const auto& test) { return fs::path(test.param.name).stem().string(); });

// Zip archives that other frameworks write, told by their members before any is taken for an
// array (written by tools/make_kind_fixtures.py).
TEST(OtherFrameworksArchiveTest, IsToldForWhatItIs) {
  const struct {
    const char* file;
    native::FileKind kind;
  } cases[] = {{"checkpoint.pt", native::FileKind::TorchCheckpoint},
               {"script.pt", native::FileKind::TorchScript},  // holds data.pkl too
               {"model.keras", native::FileKind::KerasArchive}};
  for (const auto& c : cases) {
    try {
      ReadNpzNetwork(fs::path(RLX_SOURCE_DIR) / "tests" / "fixtures" / "kinds" / c.file);
      ADD_FAILURE() << c.file << " accepted";
    } catch (const native::NotANetworkFile& failure) {
      EXPECT_EQ(failure.what(), native::WhatTheFileIs(c.kind)) << c.file;
    }
  }
}

// Covers the one-dimensional message. This fixture lies under accepted/, out of reach of
// RefusedFileTest, which looks under refused/.
TEST(LoneArrayTest, IsNeverANetwork) {
  try {
    ReadNpyNetwork(Fixture("accepted/lone_bias.npy"));
    FAIL() << "accepted";
  } catch (const ReadFailure& failure) {
    EXPECT_STREQ(failure.what(), "a lone .npy array of shape (3,), a bias vector, is no network");
  }
}

TEST(UnreadableFileTest, SaysSo) {
  using Reader = Network (*)(const fs::path&);
  // Both functions are overloaded, so the Reader type is what selects the overload taking a path.
  for (const Reader read : {Reader{&ReadNpzNetwork}, Reader{&ReadNpyNetwork}}) {
    try {
      read(Fixture("absent.npz"));
      ADD_FAILURE() << "accepted";
    } catch (const ReadFailure& failure) {
      // The part after the colon is the system's own text for a missing file. Both readers get it
      // from asking for the file's size, before they open anything.
      EXPECT_STREQ(failure.what(), "cannot be read: No such file or directory");
    }
  }
}

// A FIFO or a device is refused before it is opened for reading, so nothing waits for a writer;
// an open that blocks ends the test program at the alarm instead of hanging it.
TEST(UnreadableFileTest, RefusesAFifoOrADeviceWithoutWaiting) {
  const fs::path fifo = fs::temp_directory_path() / ("rlx-numpy-fifo-" + std::to_string(getpid()) + ".npz");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  using Reader = Network (*)(const fs::path&);
  alarm(10);
  for (const Reader read : {Reader{&ReadNpzNetwork}, Reader{&ReadNpyNetwork}}) {
    for (const auto& [path, message] : {std::pair{fifo, "is a FIFO, not a regular file"}, std::pair{fs::path("/dev/zero"), "is a device, not a regular file"}}) {
      try {
        read(path);
        ADD_FAILURE() << "accepted";
      } catch (const ReadFailure& failure) {
        EXPECT_STREQ(failure.what(), message);
      }
    }
  }
  alarm(0);
  fs::remove(fifo);
}

}  // namespace
}  // namespace rlx::numpy
