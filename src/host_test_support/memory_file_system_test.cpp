#include "host_test_support/memory_file_system.h"

#include <gtest/gtest.h>

#include <functional>

namespace rlx::fakes {
namespace {

using host::FileError;
using Operation = MemoryFileSystem::Operation;

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string ReadAll(host::HostFile& file) {
  std::string text;
  uint8_t buffer[4];
  size_t got = 0;
  while (file.Read(buffer, got) == FileError::None && got > 0) text.append(reinterpret_cast<char*>(buffer), got);
  return text;
}

TEST(MemoryFileSystemTest, ListsInDirectoryOrderAndStampsChanges) {
  MemoryFileSystem files;
  files.AddFile("zeta.mtx", "z");
  files.AddFile("A Long Name.mtx", "long");
  files.AddDirectory("DATA");
  host::DirectoryStamp before;
  ASSERT_EQ(files.Stamp(before), FileError::None);
  host::DirectoryListing listing;
  ASSERT_EQ(files.List(listing), FileError::None);
  ASSERT_EQ(listing.size(), 3u);
  EXPECT_EQ(listing.Name(0), "zeta.mtx");
  EXPECT_EQ(listing.Name(1), "A Long Name.mtx");
  EXPECT_TRUE(listing.IsDirectory(2));
  host::DirectoryStamp same;
  ASSERT_EQ(files.Stamp(same), FileError::None);
  EXPECT_EQ(same, before);
  files.Remove("zeta.mtx");
  host::DirectoryStamp after;
  ASSERT_EQ(files.Stamp(after), FileError::None);
  EXPECT_NE(after, before);
}

TEST(MemoryFileSystemTest, OpensExactHostNames) {
  MemoryFileSystem files;
  files.AddFile("Weights.MTX", "w");
  files.AddDirectory("SUB");
  const struct {
    const char* name;
    FileError error;
    const char* contents;
  } kCases[] = {
      {"Weights.MTX", FileError::None, "w"},            {"WEIGHTS.MTX", FileError::NotFound, ""},
      {"SUB", FileError::NotPermitted, ""},             {"SUB/Weights.MTX", FileError::BadPath, ""},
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
  ASSERT_EQ(files.CreateReplace("first.rlx", file), FileError::None);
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
      {"LOCKED.RLX", FileError::NotPermitted}, {"DIR.RLX", FileError::NotPermitted},
      {"sub/A.RLX", FileError::BadPath},   {"..", FileError::BadPath},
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
      {Operation::List, [](MemoryFileSystem& f) { host::DirectoryListing l; return f.List(l); }},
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
    files.FailNext(c.operation, FileError::NoMedium, 2);
    EXPECT_EQ(c.call(files), FileError::NoMedium) << static_cast<int>(c.operation);
    EXPECT_EQ(c.call(files), FileError::NoMedium) << static_cast<int>(c.operation);
    EXPECT_EQ(c.call(files), FileError::None) << static_cast<int>(c.operation);
    files.FailNext(c.operation, FileError::ReadFailed, -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.call(files), FileError::ReadFailed);
  }
}

TEST(MemoryFileSystemTest, FailedCommitLeavesTheOldFile) {
  MemoryFileSystem files;
  files.AddFile("OUT.TXT", "old");
  std::unique_ptr<host::HostFile> file;
  ASSERT_EQ(files.CreateReplace("OUT.TXT", file), FileError::None);
  ASSERT_EQ(file->Write(Bytes("new")), FileError::None);
  files.FailNext(Operation::Commit, FileError::WriteFailed);
  EXPECT_EQ(file->Commit(), FileError::WriteFailed);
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
  EXPECT_EQ(b->Write(Bytes("def")), FileError::NoSpace);  // "de" fits
  EXPECT_EQ(a->Write(Bytes("g")), FileError::NoSpace);
  ASSERT_EQ(a->Commit(), FileError::None);
  ASSERT_EQ(b->Commit(), FileError::None);
  EXPECT_EQ(files.Contents("A.TXT"), "abc");
  EXPECT_EQ(files.Contents("B.TXT"), "de");
  files.SetSpaceLeft(std::nullopt);
  ASSERT_EQ(files.CreateReplace("C.TXT", a), FileError::None);
  EXPECT_EQ(a->Write(Bytes("plenty of room")), FileError::None);
}

}  // namespace
}  // namespace rlx::fakes
