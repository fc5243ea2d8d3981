// Runs the real binary as scripts run it, in a scratch copy of the golden fixtures: arguments in,
// standard output, standard error and the exit status out.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rlx::batch_test {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const fs::path& path);

// Runs rlx in `directory` with standard input from /dev/null and no terminal, unless `pty`;
// `environment` is set on top of the test's own.
Result RunRlx(const fs::path& directory, const std::vector<std::string>& arguments, bool pty = false,
              const std::vector<std::pair<std::string, std::string>>& environment = {});

// As RunRlx, with `directory` seen read-only by rlx, as on a read-only file system: a bind mount in
// a mount namespace of its own. nullopt where no such namespace can be had here.
std::optional<Result> RunRlxOnReadOnlyFileSystem(const fs::path& directory, const std::vector<std::string>& arguments);

fs::path Golden();
fs::path Fixtures();  // tests/fixtures: networks of today's frameworks

// The stamp line (the second) holds the date and time of the run.
std::string WithoutStamp(std::string report);
// The text with the time of every stamp ("@ 23:58:28") left out: two runs of one file may fall
// in different seconds.
std::string WithoutStampTime(const std::string& text);
std::string WithoutHeader(const std::string& csv);

// A scratch directory holding the golden weight and definition files.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void Put(const std::string& name, const std::string& text);
  fs::path dir;
};

}  // namespace rlx::batch_test
