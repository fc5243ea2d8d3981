/*
 * Checks how a file's kind is told from its bytes, first on strings through KindOfBytes, then on
 * files through KindOfFile and RememberedKindOfFile. The disk tests share a fixture that makes a
 * temporary directory before each test and removes it with its files afterwards.
 */
#include "network/file_kind.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace rlx::network {
namespace {

TEST(FileKindTest, TheContentTellsTheKind) {
  struct Case {
    // A std::string rather than a C string, since the NumPy case ends in a zero byte that would
    // otherwise be dropped.
    std::string bytes;
    FileKind kind;
  };
  const Case cases[] = {
      {std::string("PK\3\4rest", 8), FileKind::NumpyArchive},
      {std::string("\x93NUMPY\1\0", 8), FileKind::NumpyArray},
      {"weights matrix 3 2 2 1 \r\n", FileKind::WeightText},
      {"preamble      line\r\nweights matrix 3 2 2 1 \r\n", FileKind::WeightText},
      {"preamble      line\nweights matrix 3 2 2 1 \n", FileKind::WeightText},
      {"preamble      line\rweights matrix 3 2 2 1 \r", FileKind::WeightText},
      {" weights matrix 3 2 2 1 \r\n", FileKind::Other},    // the first field is empty
      {"the weights matrix 3 2 2 1 \r\n", FileKind::Other},  // not at a line's start
      {"weights\r\n", FileKind::Other},
      {std::string("\x08\x07\x12\x04test", 8), FileKind::Other},  // an ONNX model's first bytes
      {"", FileKind::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(KindOfBytes(c.bytes), c.kind) << c.bytes;
}

class FileKindOnDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("rlx-file-kind-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_ / name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::filesystem::path dir_;
};

TEST_F(FileKindOnDiskTest, AWeightsLineFarIntoTheFileOrAcrossABlockIsFound) {
  // The field across the reader's 1 MiB blocks at every offset near the edge.
  for (size_t before : {size_t{1} << 20, (size_t{1} << 20) - 3, (size_t{1} << 20) - 9, (size_t{3} << 20) + 5}) {
    // The letters and the newline put the field at offset "before". When reads fill the block,
    // 2^20 - 3 leaves three bytes of the field in one block and the rest in the next; at 2^20 the
    // newline ends a block and is seen only through the carried bytes.
    std::string text(before - 1, 'x');
    text += "\nweights matrix 3 1 1 1 \n";
    EXPECT_EQ(KindOfFile(Write("far.mtx", text)), FileKind::WeightText) << before;
  }
  EXPECT_EQ(KindOfFile(Write("none.mtx", std::string(3 << 20, 'x'))), FileKind::Other);
}

TEST_F(FileKindOnDiskTest, WhatIsNotARegularFileIsLeftToTheTextReader) {
  EXPECT_EQ(KindOfFile((dir_ / "absent.mtx").string()), FileKind::WeightText);
  EXPECT_EQ(KindOfFile(Write("model.mtx", std::string("\x08\x07", 2))), FileKind::Other);
}

TEST_F(FileKindOnDiskTest, ARememberedKindIsLookedAtAnewWhenTheFileChanges) {
  const std::string path = Write("again.mtx", "weights matrix 3 1 1 1 \n");
  EXPECT_EQ(RememberedKindOfFile(path), FileKind::WeightText);
  EXPECT_EQ(RememberedKindOfFile((dir_ / "." / "again.mtx").string()), FileKind::WeightText);
  // The new content is 2 bytes instead of 24, so the size alone makes the identity differ, even if
  // the time stamps did not.
  Write("again.mtx", std::string("\x08\x07", 2));
  EXPECT_EQ(RememberedKindOfFile(path), FileKind::Other);
  EXPECT_EQ(RememberedKindOfFile((dir_ / "absent.mtx").string()), FileKind::WeightText);
}

}  // namespace
}  // namespace rlx::network
