#include "native/file_kind.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace rlx::native {
namespace {

TEST(FileKindTest, TheContentTellsTheKind) {
  struct Case {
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
      // A byte-order mark is skipped, at the start only.
      {"\xEF\xBB\xBFweights matrix 3 2 2 1 \r\n", FileKind::WeightText},
      {"\xEF\xBB\xBFpreamble      line\r\nweights matrix 3 2 2 1 \r\n", FileKind::WeightText},
      {"\xEF\xBB\xBF\xEF\xBB\xBFweights matrix 3 2 2 1 \r\n", FileKind::Other},
      // Signatures come before a weights line.
      {"\x80\x04\x95\nweights matrix 3 1 1 1 \n", FileKind::Pickle},
      {"\x80\x02}q\x00.", FileKind::Pickle},
      {"\x80\x06", FileKind::Other},  // no pickle protocol
      {std::string("\x80\x02\x8a\x0a\x6c\xfc\x9c\x46\xf9\x20\x6a\xa8\x50\x19.", 15), FileKind::TorchCheckpoint},
      {"\x89HDF\r\n\x1a\n", FileKind::Hdf5},
      {std::string(512, ' ') + "\x89HDF\r\n\x1a\n", FileKind::Hdf5},
      {std::string(2048, 'x') + "\x89HDF\r\n\x1a\n", FileKind::Hdf5},
      {std::string(700, ' ') + "\x89HDF\r\n\x1a\n", FileKind::Other},  // not where HDF5 looks
      {std::string("\x02\0\0\0\0\0\0\0{}", 10), FileKind::Safetensors},
      {std::string("\x03\0\0\0\0\0\0\0{}", 10), FileKind::Other},  // a header longer than the file
      {"\x89PNG\r\n\x1a\n", FileKind::BinaryData},
      {"\xFF\xD8\xFF\xE0", FileKind::BinaryData},
      {"GIF89a", FileKind::BinaryData},
      {"\x1F\x8B\x08", FileKind::BinaryData},
      {"\x7F" "ELF\x02", FileKind::BinaryData},
  };
  for (const Case& c : cases) EXPECT_EQ(KindOfBytes(c.bytes), c.kind) << c.bytes;
}

TEST(FileKindTest, EveryKindWithoutAReaderSaysWhatItIs) {
  for (FileKind kind : {FileKind::NumpyArchive, FileKind::NumpyArray, FileKind::WeightText, FileKind::Other}) {
    EXPECT_TRUE(WhatTheFileIs(kind).empty());
  }
  for (FileKind kind : {FileKind::Pickle, FileKind::TorchCheckpoint, FileKind::TorchScript, FileKind::Hdf5,
                        FileKind::KerasArchive, FileKind::Safetensors, FileKind::BinaryData}) {
    EXPECT_FALSE(WhatTheFileIs(kind).empty());
    EXPECT_EQ(NotANetworkFile(kind).what(), WhatTheFileIs(kind));
  }
}

// More than 1% control bytes in the first 4 KiB, not counting those text may hold.
TEST(FileKindTest, BinaryDataIsTextWithTooManyControlBytes) {
  const auto textWith = [](size_t controls, char control, size_t size = 4096) {
    std::string text(size, 'a');
    for (size_t k = 0; k < controls; ++k) text[k * 50] = control;
    return text;
  };
  EXPECT_FALSE(IsBinaryData(""));
  EXPECT_FALSE(IsBinaryData(textWith(40, '\x01')));  // 0.98%
  EXPECT_TRUE(IsBinaryData(textWith(41, '\x01')));
  EXPECT_TRUE(IsBinaryData(textWith(41, '\x7F')));
  EXPECT_TRUE(IsBinaryData(textWith(2, '\x1B', 100)));
  EXPECT_FALSE(IsBinaryData(textWith(1, '\x1B', 100)));
  for (char allowed : {'\0', '\t', '\n', '\r', '\x1A'}) EXPECT_FALSE(IsBinaryData(textWith(80, allowed))) << int{allowed};
  EXPECT_FALSE(IsBinaryData(std::string(4096, 'a') + std::string(100, '\x01')));  // beyond the first 4 KiB
  EXPECT_FALSE(IsBinaryData("r\xC3\xA9seau \x80\x9B"));  // bytes above 127 are no control bytes here
}

class FileKindOnDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("rlx-file-kind-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::filesystem::path dir_;
};

TEST_F(FileKindOnDiskTest, AWeightsLineFarIntoTheFileOrAcrossABlockIsFound) {
  // The field across the reader's 1 MiB blocks at every offset near the edge.
  for (size_t before : {size_t{1} << 20, (size_t{1} << 20) - 3, (size_t{1} << 20) - 9, (size_t{3} << 20) + 5}) {
    std::string text(before - 1, 'x');
    text += "\nweights matrix 3 1 1 1 \n";
    EXPECT_EQ(KindOfFile(Write("far.mtx", text)), FileKind::WeightText) << before;
  }
  EXPECT_EQ(KindOfFile(Write("none.mtx", std::string(3 << 20, 'x'))), FileKind::Other);
}

TEST_F(FileKindOnDiskTest, HdfBehindAUserBlockBeyondTheFirstBlockIsFound) {
  const std::string signature = "\x89HDF\r\n\x1a\n";
  std::string text = "preamble      line\n" + std::string((size_t{2} << 20) - 19, 'x') + signature;
  EXPECT_EQ(KindOfFile(Write("behind.h5", text)), FileKind::Hdf5);
  text.insert(text.size() - signature.size(), "\nweights matrix 3 1 1 1 \n");
  EXPECT_EQ(KindOfFile(Write("moved.h5", text)), FileKind::WeightText);
  EXPECT_TRUE(FileIsBinaryData(Write("controls.bin", std::string(100, '\x01'))));
  EXPECT_FALSE(FileIsBinaryData((dir_ / "absent.bin").string()));
}

TEST_F(FileKindOnDiskTest, WhatIsNotARegularFileIsLeftToTheTextReader) {
  EXPECT_EQ(KindOfFile((dir_ / "absent.mtx").string()), FileKind::WeightText);
  EXPECT_EQ(KindOfFile(Write("model.mtx", std::string("\x08\x07", 2))), FileKind::Other);
}

TEST_F(FileKindOnDiskTest, ARememberedKindIsLookedAtAnewWhenTheFileChanges) {
  const std::string path = Write("again.mtx", "weights matrix 3 1 1 1 \n");
  EXPECT_EQ(RememberedKindOfFile(path), FileKind::WeightText);
  EXPECT_EQ(RememberedKindOfFile((dir_ / "." / "again.mtx").string()), FileKind::WeightText);
  Write("again.mtx", std::string("\x08\x07", 2));
  EXPECT_EQ(RememberedKindOfFile(path), FileKind::Other);
  EXPECT_EQ(RememberedKindOfFile((dir_ / "absent.mtx").string()), FileKind::WeightText);
}

}  // namespace
}  // namespace rlx::native
