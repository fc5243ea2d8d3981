// The native readers against the program's own, run on the emulated PC: on every file whose
// weight lines are in column form both give the same sizes, the same weights bit for bit and
// the same names.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "program/definition_file.h"
#include "program_test_support/program_run.h"
#include "program_test_support/program_over_files.h"
#include "program/relevance.h"
#include "program/weight_file.h"
#include "native/definition_names.h"
#include "native/weight_line.h"
#include "native/weight_text.h"

namespace rlx::native {
namespace {

namespace fs = std::filesystem;

// The program's reading as a Network; nullopt where the program fails.
std::optional<Network> ReadByProgram(const std::string& weights, const std::optional<std::string>& definition) {
  program::ProgramOverFiles run;
  program::Program& program = run.program;
  try {
    run.OpenOnChannel1("NET.MTX", weights);
    program::ReadLayerSizes(program);
    program::CreateEvaluationArrays(program);
    program::ReadWeightBlocks(program);
    program.channels.CloseAll();
    if (definition) {
      run.test.files.AddFile("NET.DEF", *definition);
      program.baseName = "NET";
      program::ReadNames(program);
    }
  } catch (const channels::RuntimeFailure&) {
    return std::nullopt;
  }
  const program::WeightArrays& n = program.network;
  Network network;
  network.sizes = {static_cast<size_t>(n.nInputs), static_cast<size_t>(n.nHidden), static_cast<size_t>(n.nOutputs)};
  auto matrix = [](const program::NumericArray& array, int rows, int columns) {
    WeightMatrix m{static_cast<size_t>(rows), static_cast<size_t>(columns), {}};
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= columns; ++c) m.values.push_back(array(r, c));
    }
    return m;
  };
  network.layers = {matrix(n.weightsIH, n.nHidden, n.nInputs), matrix(n.weightsHO, n.nOutputs, n.nHidden)};
  if (definition) {
    for (int i = 1; i <= n.nInputs; ++i) network.inputNames.push_back(ShownName(n.inputNames[i]));
    for (int o = 1; o <= n.nOutputs; ++o) network.outputNames.push_back(ShownName(n.outputNames[o]));
  }
  return network;
}

Network ReadNatively(const std::string& weights, const std::optional<std::string>& definition) {
  MemorySource source(weights);
  Network network = ReadWeightText(source);
  if (definition) {
    MemorySource names(*definition);
    ReadDefinitionNames(names, network);
  }
  return network;
}

std::vector<uint64_t> Bits(const std::vector<double>& values) {
  std::vector<uint64_t> bits;
  for (double value : values) bits.push_back(std::bit_cast<uint64_t>(value));
  return bits;
}

void ExpectSameReading(const std::string& weights, const std::optional<std::string>& definition) {
  const std::optional<Network> program = ReadByProgram(weights, definition);
  ASSERT_TRUE(program) << "the program fails";
  const Network native = ReadNatively(weights, definition);
  EXPECT_EQ(native.sizes, program->sizes);
  ASSERT_EQ(native.layers.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(native.layers[k].rows, program->layers[k].rows);
    EXPECT_EQ(native.layers[k].columns, program->layers[k].columns);
    EXPECT_EQ(Bits(native.layers[k].values), Bits(program->layers[k].values)) << "block " << k + 1;
  }
  EXPECT_EQ(native.inputNames, program->inputNames);
  EXPECT_EQ(native.outputNames, program->outputNames);
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The definition file beside a weight file: the same base, .DEF in either case.
std::optional<std::string> DefinitionBeside(const fs::path& weights) {
  for (const char* extension : {".DEF", ".def"}) {
    fs::path definition = weights;
    definition.replace_extension(extension);
    if (fs::exists(definition)) return Contents(definition);
  }
  return std::nullopt;
}

std::vector<fs::path> WeightFilesIn(const std::string& folder) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(RLX_SOURCE_DIR) / folder)) {
    if (entry.path().extension() == ".mtx") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class StoredFileTest : public ::testing::TestWithParam<fs::path> {};

TEST_P(StoredFileTest, ReadsAsTheProgramReads) {
  const std::string weights = Contents(GetParam());
  const std::optional<std::string> definition = DefinitionBeside(GetParam());
  if (GetParam().filename() == "EMPTY.mtx") {
    // No inputs: the program reports an empty table, the native reader a malformed file.
    ASSERT_TRUE(ReadByProgram(weights, definition));
    try {
      ReadNatively(weights, definition);
      FAIL() << "read";
    } catch (const ReadFailure& failure) {
      EXPECT_STREQ(failure.what(), "line 2, column 13: expected a number of inputs of at least 1, found \"0\"");
    }
    return;
  }
  ExpectSameReading(weights, definition);
}

std::string NameOf(const ::testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.parent_path().filename().string() + "_" + info.param.stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Examples, StoredFileTest, ::testing::ValuesIn(WeightFilesIn("examples")), NameOf);
INSTANTIATE_TEST_SUITE_P(Golden, StoredFileTest, ::testing::ValuesIn(WeightFilesIn("tests/golden")), NameOf);

// The fixtures of the program's reader tests that it reads to the end.
TEST(FixtureTest, ReadAsTheProgramReads) {
  ExpectSameReading(program::CountingNetwork(20), std::nullopt);
  ExpectSameReading(program::WeightFile(3, 2, 4, 1, {{-7.24, 6.879}, {5.223, -4.85}, {-0.09, -1}, {3.002, 5.717}},
                                          {{-8.042, -9.339, 6.648, -1.331}}),
                    "a comment\r\nabc     longname\r\n   yield\r\nthe minimum line\r\n");
  ExpectSameReading("preamble . . . . . .\r\n"
                    "weights 0 3 3 2 2 \r\n"
                    "      1     -2  0.125\r\n"
                    "    0.5      3      4\r\n"
                    "separator, whatever it holds\r\n"
                    "     -4      2\r\n"
                    "  &H1F1.5D+02\r\n"
                    "never read: 1e999\r\n",
                    "only one line\r\nminimum\r\n");
}

// Generated networks in column form: shapes from the smallest to the program's largest, each
// weight spelt in one of the ways a seven-character column can hold it.
struct Shape {
  int inputs, hidden, outputs, files;
};

std::string Column(std::mt19937& random) {
  std::uniform_real_distribution<double> weight(-99.0, 99.0);
  const double value = weight(random);
  char text[64];
  switch (random() % 8) {
    case 0: std::snprintf(text, sizeof text, "%7.3f", value); break;
    case 1: std::snprintf(text, sizeof text, "%-7.2f", value / 10); break;
    case 2: std::snprintf(text, sizeof text, "%7.0E", value); break;
    case 3: std::snprintf(text, sizeof text, "%7.0f", value); break;
    case 4: std::snprintf(text, sizeof text, "  &H%03X", static_cast<unsigned>(random() % 4096)); break;
    case 5: std::snprintf(text, sizeof text, "%7.5f", value / 100); break;
    case 6: std::snprintf(text, sizeof text, "%6.2fD", value / 100); break;
    default: std::snprintf(text, sizeof text, "%7.3g", value / 1000); break;
  }
  std::string column(text);
  return column.size() <= kColumnWidth ? column : "  0.125";
}

std::string GeneratedFile(const Shape& shape, std::mt19937& random) {
  std::string text = "generated network      for the agreement test\r\n";
  text += "weights matrix 3 " + std::to_string(shape.inputs) + " " + std::to_string(shape.hidden) + " " +
          std::to_string(shape.outputs) + " \r\n";
  auto block = [&](int rows, int columns) {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) text += Column(random);
      text += "\r\n";
    }
  };
  block(shape.hidden, shape.inputs);
  text += "\r\n";
  block(shape.outputs, shape.hidden);
  return text;
}

std::string GeneratedNames(int inputs, int outputs) {
  std::string text = "generated names\r\n";
  for (int i = 1; i <= inputs; ++i) text += "in" + std::string(6 - std::to_string(i).size(), ' ') + std::to_string(i);
  text += "\r\n";
  for (int o = 1; o <= outputs; ++o) text += "\x82t\xE9 " + std::to_string(o);
  return text + "    \r\nminimum error 0.01\r\n";
}

class GeneratedTest : public ::testing::TestWithParam<Shape> {};

TEST_P(GeneratedTest, ReadsAsTheProgramReads) {
  const Shape& shape = GetParam();
  std::mt19937 random(static_cast<unsigned>(shape.inputs * 1000 + shape.hidden * 10 + shape.outputs));
  for (int file = 0; file < shape.files; ++file) {
    SCOPED_TRACE(file);
    const std::optional<std::string> names =
        file % 3 == 0 ? std::optional<std::string>(GeneratedNames(shape.inputs, shape.outputs)) : std::nullopt;
    ExpectSameReading(GeneratedFile(shape, random), names);
  }
}

void PrintTo(const Shape& s, std::ostream* os) { *os << s.inputs << "-" << s.hidden << "-" << s.outputs; }

INSTANTIATE_TEST_SUITE_P(Shapes, GeneratedTest,
                         ::testing::Values(Shape{1, 1, 1, 40}, Shape{1, 5, 2, 40}, Shape{6, 1, 3, 40},
                                           Shape{4, 5, 3, 60}, Shape{2, 4, 9, 40}, Shape{13, 7, 9, 40},
                                           Shape{40, 20, 5, 20}, Shape{300, 3, 2, 10}, Shape{818, 9, 9, 4}));

}  // namespace
}  // namespace rlx::native
