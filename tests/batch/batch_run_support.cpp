#include "batch_run_support.h"

#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace rlx::batch_test {

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  return text;
}

}  // namespace

namespace {

// The status a child ends with when it cannot make its read-only view.
constexpr int kNoReadOnlyView = 125;

// In the child: `directory` bound over itself read-only, in a mount namespace of the child's own.
bool SeeReadOnly(const fs::path& directory) {
  if (unshare(CLONE_NEWNS) != 0) return false;
  const char* path = directory.c_str();
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(path, path, nullptr, MS_BIND, nullptr) == 0 &&
         mount(nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

bool readOnlyView = false;

}  // namespace

std::optional<Result> RunRlxOnReadOnlyFileSystem(const fs::path& directory, const std::vector<std::string>& arguments) {
  readOnlyView = true;
  Result result = RunRlx(directory, arguments);
  readOnlyView = false;
  if (result.status == kNoReadOnlyView && result.err.empty()) return std::nullopt;
  return result;
}

Result RunRlx(const fs::path& directory, const std::vector<std::string>& arguments, bool pty,
              const std::vector<std::pair<std::string, std::string>>& environment) {
  int outPipe[2], errPipe[2];
  EXPECT_EQ(pipe(outPipe), 0);
  EXPECT_EQ(pipe(errPipe), 0);
  int master = -1, slave = -1;
  if (pty) {
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  }
  const pid_t child = fork();
  if (child == 0) {
    if (pty) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
    } else {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      setsid();  // no controlling terminal: /dev/tty cannot be opened
    }
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1], master, slave}) if (fd > 2) close(fd);
    if (readOnlyView && !SeeReadOnly(directory)) _exit(kNoReadOnlyView);
    if (chdir(directory.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(RLX_BINARY)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(RLX_BINARY, argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  if (pty) close(slave);
  Result result;
  std::thread errReader([&] { result.err = ReadAll(errPipe[0]); });
  result.out = ReadAll(outPipe[0]);
  errReader.join();
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  close(outPipe[0]);
  close(errPipe[0]);
  if (pty) close(master);
  return result;
}

fs::path Golden() { return fs::path(RLX_SOURCE_DIR) / "tests" / "golden"; }
fs::path Fixtures() { return fs::path(RLX_SOURCE_DIR) / "tests" / "fixtures"; }

std::string WithoutStamp(std::string report) {
  const size_t first = report.find("\r\n");
  const size_t second = report.find("\r\n", first + 2);
  if (first == std::string::npos || second == std::string::npos) return report;
  // The length takes in the second line's own CR LF: "A", "stamp", "B" leave "A", "B". A report
  // with fewer than two line ends comes back unchanged.
  return report.erase(first + 2, second - first);
}

std::string WithoutStampTime(const std::string& text) {
  static const std::regex kTime("@ [0-9][0-9]:[0-9][0-9]:[0-9][0-9]");
  return std::regex_replace(text, kTime, "@ hh:mm:ss");
}

std::string WithoutHeader(const std::string& csv) { return csv.substr(csv.find("\r\n") + 2); }

void CommandLineTest::SetUp() {
  // The process id and test name keep test processes running side by side apart.
  dir = fs::temp_directory_path() / ("rlx-batch-" + std::to_string(getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(Golden())) {
    // Expected outputs are not copied, so an output found in dir was made by the test or the
    // binary.
    const std::string extension = entry.path().extension().string();
    if (extension == ".mtx" || extension == ".DEF") fs::copy_file(entry.path(), dir / entry.path().filename());
  }
}

void CommandLineTest::TearDown() {
  std::error_code ignored;
  // The error code keeps a missing NAMED.RLX from throwing.
  fs::permissions(dir / "NAMED.RLX", fs::perms::owner_all, ignored);
  fs::remove_all(dir, ignored);
}

void CommandLineTest::Put(const std::string& name, const std::string& text) {
  std::ofstream(dir / name, std::ios::binary) << text;
}

}  // namespace rlx::batch_test
