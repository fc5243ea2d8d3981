// Every fixture network in tests/golden, through a whole cycle onto the report file and onto the
// printer, against its golden copies (NAME.RLX and NAME.PRN). With RLX_UPDATE_GOLDEN set, the
// copies are written instead, to be read by a person before they are committed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "program_test_support/program_run.h"
#include "host_test_support/under_ci.h"

namespace rlx::program {
namespace {

namespace fs = std::filesystem;
using fakes::keys::kDown;
using fakes::keys::kEnter;
using fakes::keys::kEsc;

fs::path GoldenDirectory() { return fs::path(RLX_SOURCE_DIR) / "tests" / "golden"; }

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Fixtures() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(GoldenDirectory())) {
    if (entry.path().extension() == ".mtx") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs one cycle of the fixture with the destination keys; returns what the destination got.
std::string Evaluate(const std::string& base, std::initializer_list<host::KeyEvent> destination, bool toPrinter) {
  ProgramRun run;
  for (const char* extension : {".mtx", ".DEF"}) {
    fs::path path = GoldenDirectory() / (base + extension);
    if (fs::exists(path)) run.test.files.AddFile(base + extension, Slurp(path));
  }
  run.test.keys.PushKeys({kEnter, kEnter});
  for (host::KeyEvent key : destination) run.test.keys.Push(key);
  if (!toPrinter) run.test.keys.PushChar('x');
  run.test.keys.Push(kEsc);
  EXPECT_EQ(run.Run(), ProgramRun::End::Program) << base;
  return toPrinter ? run.test.printer.AllBytes() : run.test.files.Contents(base + ".RLX").value_or("(none)");
}

void Compare(const std::string& actual, const fs::path& golden) {
  if (std::getenv("RLX_UPDATE_GOLDEN") != nullptr) {
    // A run that rewrites the goldens checks nothing: never a passing CI run.
    if (rlx::fakes::UnderCi()) FAIL() << "RLX_UPDATE_GOLDEN rewrites the goldens; CI checks them";
    std::ofstream(golden, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden;
  EXPECT_EQ(actual, Slurp(golden)) << golden;
}

class ReportGoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ReportGoldenTest, ReportFileMatchesItsGoldenCopy) {
  Compare(Evaluate(GetParam(), {kDown, kDown, kEnter}, false), GoldenDirectory() / (GetParam() + ".RLX"));
}

TEST_P(ReportGoldenTest, PrinterOutputMatchesItsGoldenCopy) {
  Compare(Evaluate(GetParam(), {kDown, kEnter}, true), GoldenDirectory() / (GetParam() + ".PRN"));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReportGoldenTest, ::testing::ValuesIn(Fixtures()),
                         [](const auto& test) { return test.param; });

}  // namespace
}  // namespace rlx::program
