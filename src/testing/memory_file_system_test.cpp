#include "testing/memory_file_system.h"

#include <gtest/gtest.h>

#include <functional>

namespace rlx::testing {
namespace {

using host::FileError;
using Operation = MemoryFileSystem::Operation;

// The span points into the text, which must live until the write has copied it.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The small buffer makes longer contents take several reads. An error ends the loop just as the
// end of the file does, so it shows up as missing text.
std::string ReadAll(host::HostFile& file) {
  std::string text;
  uint8_t buffer[4];
  size_t got = 0;
  while (file.Read(buffer, got) == FileError::None && got > 0) text.append(reinterpret_cast<char*>(buffer), got);
  return text;
}

TEST(MemoryFileSystemTest, ListsInDirectoryOrderWithAliases) {
  MemoryFileSystem files;
  files.AddFile("zeta.mtx", "z");
  files.AddFile("A Long Name.mtx", "long");
  files.AddFile(".profile", "p", /*readOnly=*/true);
  files.AddDirectory("DATA");
  std::vector<host::DirEntry> entries;
  ASSERT_EQ(files.List(entries), FileError::None);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].dosName, "zeta.mtx");
  EXPECT_EQ(entries[1].dosName, "ALONGN~1.MTX");
  EXPECT_EQ(entries[1].size, 4u);
  EXPECT_EQ(entries[2].dosName, "PROFIL~1");
  EXPECT_TRUE(entries[2].hidden);
  EXPECT_TRUE(entries[2].readOnly);
  EXPECT_TRUE(entries[3].directory);
  EXPECT_FALSE(entries[0].hidden || entries[0].readOnly || entries[0].directory);
}

TEST(MemoryFileSystemTest, OpensByDosName) {
  MemoryFileSystem files;
  files.AddFile("Weights.MTX", "w");
  files.AddFile("a long name.def", "names");
  files.AddDirectory("SUB");
  const struct {
    const char* name;
    FileError error;
    const char* contents;
  } kCases[] = {
      {"WEIGHTS.mtx", FileError::None, "w"},       {"alongn~1.def", FileError::None, "names"},
      {"a long name.def", FileError::FileNotFound, ""}, {"SUB", FileError::AccessDenied, ""},
      {"SUB/Weights.MTX", FileError::PathNotFound, ""}, {"NONE.MTX", FileError::FileNotFound, ""},
  };
  for (const auto& c : kCases) {
    std::unique_ptr<host::HostFile> file;
    ASSERT_EQ(files.OpenRead(c.name, file), c.error) << c.name;
    if (file) {
      EXPECT_EQ(ReadAll(*file), c.contents) << c.name;
    }
  }
}

TEST(MemoryFileSystemTest, ReplacementKeepsPlaceAndHostNameAndWaitsForCommit) {
  MemoryFileSystem files;
  files.AddFile("first.rlx", "old");
  files.AddFile("second.rlx", "2");
  std::unique_ptr<host::HostFile> file;
  ASSERT_EQ(files.CreateReplace("FIRST.RLX", file), FileError::None);
  ASSERT_EQ(file->Write(Bytes("new")), FileError::None);
  EXPECT_EQ(files.Contents("first.rlx"), "old");
  ASSERT_EQ(file->Commit(), FileError::None);
  EXPECT_EQ(files.Contents("first.rlx"), "new");
  EXPECT_EQ(files.HostNames(), (std::vector<std::string>{"first.rlx", "second.rlx"}));

  ASSERT_EQ(files.CreateReplace("Third.Rlx", file), FileError::None);
  ASSERT_EQ(file->Write(Bytes("3")), FileError::None);
  file.reset();  // never committed
  EXPECT_FALSE(files.Exists("Third.Rlx"));
  ASSERT_EQ(files.CreateReplace("Third.Rlx", file), FileError::None);
  ASSERT_EQ(file->Commit(), FileError::None);
  EXPECT_EQ(files.HostNames(), (std::vector<std::string>{"first.rlx", "second.rlx", "Third.Rlx"}));
}

TEST(MemoryFileSystemTest, RefusesWhatCannotBeReplaced) {
  MemoryFileSystem files;
  files.AddFile("LOCKED.RLX", "keep", /*readOnly=*/true);
  files.AddDirectory("DIR.RLX");
  const struct {
    const char* name;
    FileError error;
  } kCases[] = {
      {"locked.rlx", FileError::AccessDenied}, {"DIR.RLX", FileError::AccessDenied},
      {"TOOLONGNAME.RLX", FileError::PathNotFound}, {"A*.RLX", FileError::PathNotFound},
      {"..", FileError::PathNotFound},
  };
  for (const auto& c : kCases) {
    std::unique_ptr<host::HostFile> file;
    EXPECT_EQ(files.CreateReplace(c.name, file), c.error) << c.name;
    EXPECT_EQ(file, nullptr);
  }
  EXPECT_EQ(files.Contents("LOCKED.RLX"), "keep");
}

TEST(MemoryFileSystemTest, InjectedFaultsHitTheirOperation) {
  const struct {
    Operation operation;
    std::function<FileError(MemoryFileSystem&)> call;
  } kCases[] = {
      {Operation::List, [](MemoryFileSystem& f) { std::vector<host::DirEntry> e; return f.List(e); }},
      {Operation::OpenRead, [](MemoryFileSystem& f) {
         std::unique_ptr<host::HostFile> h;
         return f.OpenRead("IN.TXT", h);
       }},
      {Operation::CreateReplace, [](MemoryFileSystem& f) {
         std::unique_ptr<host::HostFile> h;
         return f.CreateReplace("OUT.TXT", h);
       }},
      {Operation::Read, [](MemoryFileSystem& f) {
         std::unique_ptr<host::HostFile> h;
         EXPECT_EQ(f.OpenRead("IN.TXT", h), FileError::None);
         uint8_t b[4];
         size_t got = 0;
         return h->Read(b, got);
       }},
      {Operation::Write, [](MemoryFileSystem& f) {
         std::unique_ptr<host::HostFile> h;
         EXPECT_EQ(f.CreateReplace("OUT.TXT", h), FileError::None);
         return h->Write(Bytes("x"));
       }},
      {Operation::Commit, [](MemoryFileSystem& f) {
         std::unique_ptr<host::HostFile> h;
         EXPECT_EQ(f.CreateReplace("OUT.TXT", h), FileError::None);
         return h->Commit();
       }},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    files.AddFile("IN.TXT", "data");
    files.FailNext(c.operation, FileError::DriveNotReady, 2);
    EXPECT_EQ(c.call(files), FileError::DriveNotReady) << static_cast<int>(c.operation);
    EXPECT_EQ(c.call(files), FileError::DriveNotReady) << static_cast<int>(c.operation);
    EXPECT_EQ(c.call(files), FileError::None) << static_cast<int>(c.operation);
    files.FailNext(c.operation, FileError::ReadFault, -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.call(files), FileError::ReadFault);
  }
}

TEST(MemoryFileSystemTest, FailedCommitLeavesTheOldFile) {
  MemoryFileSystem files;
  files.AddFile("OUT.TXT", "old");
  std::unique_ptr<host::HostFile> file;
  ASSERT_EQ(files.CreateReplace("OUT.TXT", file), FileError::None);
  ASSERT_EQ(file->Write(Bytes("new")), FileError::None);
  files.FailNext(Operation::Commit, FileError::WriteFault);
  EXPECT_EQ(file->Commit(), FileError::WriteFault);
  file.reset();
  EXPECT_EQ(files.Contents("OUT.TXT"), "old");
}

TEST(MemoryFileSystemTest, SpaceLimitCountsAllNewFiles) {
  MemoryFileSystem files;
  files.SetSpaceLeft(5);
  std::unique_ptr<host::HostFile> a, b;
  ASSERT_EQ(files.CreateReplace("A.TXT", a), FileError::None);
  ASSERT_EQ(files.CreateReplace("B.TXT", b), FileError::None);
  EXPECT_EQ(a->Write(Bytes("abc")), FileError::None);
  EXPECT_EQ(b->Write(Bytes("def")), FileError::DiskFull);  // "de" fits
  EXPECT_EQ(a->Write(Bytes("g")), FileError::DiskFull);
  ASSERT_EQ(a->Commit(), FileError::None);
  ASSERT_EQ(b->Commit(), FileError::None);
  EXPECT_EQ(files.Contents("A.TXT"), "abc");
  EXPECT_EQ(files.Contents("B.TXT"), "de");
  files.SetSpaceLeft(std::nullopt);
  ASSERT_EQ(files.CreateReplace("C.TXT", a), FileError::None);
  EXPECT_EQ(a->Write(Bytes("plenty of room")), FileError::None);
}

}  // namespace
}  // namespace rlx::testing
