#include "native/regular_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace rlx::native {
namespace {

namespace fs = std::filesystem;

// An open that waits (for a FIFO's writer, say) ends the test program instead of hanging it.
class AlarmGuard {
 public:
  AlarmGuard() { alarm(10); }
  ~AlarmGuard() { alarm(0); }
  AlarmGuard(const AlarmGuard&) = delete;
  AlarmGuard& operator=(const AlarmGuard&) = delete;
};

struct Case {
  const char* name;
  std::function<void(const fs::path&)> make;
  std::string refusal;  // empty: opened
  int error = 0;
};

void MakeSocket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  close(fd);
}

TEST(RegularFile, OpensOnlyARegularFileAndNeverWaits) {
  const fs::path scratch = fs::temp_directory_path() / ("rlx-regular-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  const Case cases[] = {
      {"file", [](const fs::path& p) { std::ofstream(p) << "12345"; }, ""},
      {"link", [&](const fs::path& p) { std::ofstream(scratch / "target") << "12345"; fs::create_symlink("target", p); }, ""},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "is a directory"},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "is a FIFO, not a regular file"},
      {"device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, "is a device, not a regular file"},
      {"socket", MakeSocket, "is a socket, not a regular file"},
      {"missing", [](const fs::path&) {}, std::strerror(ENOENT), ENOENT},
  };
  const AlarmGuard guard;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = scratch / c.name;
    c.make(path);
    try {
      const RegularFile file(path.string());
      EXPECT_EQ(c.refusal, "");
      EXPECT_EQ(file.size(), 5u);
      char bytes[8];
      EXPECT_EQ(read(file.fd(), bytes, sizeof bytes), 5);
    } catch (const NotARegularFile& refusal) {
      EXPECT_EQ(refusal.what(), c.refusal);
      EXPECT_EQ(refusal.error, c.error);
    }
  }
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace rlx::native
