// The real binary run as scripts run it: arguments in, standard output, standard error and the
// exit status out. Every run happens in a scratch copy of the golden fixtures.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "batch_run_support.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace rlx::batch_test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

TEST_F(CommandLineTest, ArgumentsAsUnixToolsTakeThem) {
  const std::string version = "rlx 1.1.0\n";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string outStart;  // standard output begins with this
    std::string errHas;    // standard error holds this (empty: standard error stays empty)
  } cases[] = {
      {{"--help"}, 0, "Usage: rlx", ""},
      {{"-h"}, 0, "Usage: rlx", ""},
      {{"--version"}, 0, version, ""},
      {{"-V"}, 0, version, ""},
      {{"-hV"}, 0, "Usage: rlx", ""},
      {{"-Vh"}, 0, version, ""},
      {{"--bogus"}, 2, "", "rlx: unknown option '--bogus'; try 'rlx --help'"},
      {{"-x"}, 2, "", "unknown option '-x'"},
      {{"-hx"}, 0, "Usage: rlx", ""},
      {{"-"}, 2, "", "standard input cannot be a weight file"},
      {{"--", "--help"}, 1, "", "rlx: --help: File not found"},
      {{"--format=csv"}, 2, "", "no weight file given"},
      {{"--format=xml", "NAMED.mtx"}, 2, "", "unknown format 'xml'"},
      {{"--measure", "share"}, 2, "", "no weight file given"},
      {{"--write=yes", "NAMED.mtx"}, 2, "", "takes no value"},
      {{"."}, 2, "", "is a directory"},
      {{"--format=svg", "NAMED.mtx", "NINE.mtx"}, 2, "", "use --write"},
      {{"--measure=gradient", "NAMED.mtx"}, 2, "",
       "rlx: --measure=gradient needs --data=FILE, or --data=- for standard input; try 'rlx --help'\n"},
      {{"--format=csv", "--measure=profile", "--data=-", "--profile-points=1", "NAMED.mtx"}, 2, "",
       "rlx: --profile-points must be a whole number from 2 to 10000; try 'rlx --help'\n"},
      {{"--format=csv", "--measure=relevance,gradient", "--data=-", "NAMED.mtx"}, 1,
       "measure,file,input,name,output,outputName,value\r\n",
       "rlx: NAMED.mtx: the network holds no activations: give one per layer after the inputs with "
       "--activations=A,A,...\n"},
  };
  for (const Case& c : cases) {
    for (bool terminal : {false, true}) {
      const Result result = RunRlx(dir, c.arguments, terminal);
      const std::string label = ::testing::PrintToString(c.arguments) + (terminal ? " with a terminal" : "");
      EXPECT_EQ(result.status, c.status) << label;
      EXPECT_THAT(result.out, StartsWith(c.outStart)) << label;
      if (c.outStart.empty()) {
        EXPECT_THAT(result.out, IsEmpty()) << label;
      }
      if (c.errHas.empty()) {
        EXPECT_THAT(result.err, IsEmpty()) << label;
      } else {
        EXPECT_THAT(result.err, HasSubstr(c.errHas)) << label;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << label;
      }
    }
  }
}

TEST_F(CommandLineTest, NoArgumentsAndNoTerminalIsTheInteractiveProgramRefusing) {
  // RunRlx's defaults give the child /dev/null as input and no controlling terminal, so the
  // interactive program has nowhere to read keys from and must exit instead of waiting.
  const Result result = RunRlx(dir, {});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, IsEmpty());
  EXPECT_THAT(result.err, HasSubstr("terminal"));
}

TEST_F(CommandLineTest, BatchReportIsTheDiskFileReportOfEveryFixture) {
  for (const auto& entry : fs::directory_iterator(Golden())) {
    if (entry.path().extension() != ".mtx") continue;
    const std::string base = entry.path().stem().string();
    const Result result = RunRlx(dir, {base + ".mtx"});
    EXPECT_EQ(result.status, 0) << base << result.err;
    // The stamp line differs from run to run and is dropped on both sides. The check after this
    // one covers its fixed part, the base name it begins with.
    EXPECT_EQ(WithoutStamp(result.out), WithoutStamp(Slurp(Golden() / (base + ".RLX")))) << base;
    EXPECT_THAT(result.out, HasSubstr("\r\n   " + base + ": ")) << base;
  }
}

TEST_F(CommandLineTest, CsvAndJsonOfEveryFixtureMatchTheIndependentlyComputedOnes) {
  std::vector<std::string> files;
  std::string csv = "file,input,name,output,outputName,value\r\n", json;
  // A directory iterator promises no order, so the arguments and the expected texts are built in
  // the same pass: the outputs must follow the order of the arguments.
  for (const auto& entry : fs::directory_iterator(Golden())) {
    if (entry.path().extension() != ".mtx") continue;
    const std::string base = entry.path().stem().string();
    if (!fs::exists(Golden() / (base + ".csv"))) continue;  // refused natively: see below
    files.push_back(base + ".mtx");
    // The table has one header however many files it covers, so each golden CSV adds only its
    // rows. The JSON texts are joined as they are.
    csv += WithoutHeader(Slurp(Golden() / (base + ".csv")));
    json += Slurp(Golden() / (base + ".json"));
  }
  std::vector<std::string> arguments{"--format=csv"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  Result result = RunRlx(dir, arguments);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, csv);
  // Only the format changes; the files keep the order in which the expected JSON was joined.
  arguments[0] = "--format=json";
  result = RunRlx(dir, arguments);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, json);
}

TEST_F(CommandLineTest, FailingFilesAreReportedAndTheOthersStillRun) {
  Put("CUT.mtx", "no weights line in this file at all\r\n");
  Put("BAD.mtx", "a b c d e f g\r\nweights x 3 1 1 1 \r\n    abc\r\n\r\n      1\r\n");
  // The one good file stands between failing ones, so its rows show that the run goes on after a
  // failure.
  const Result result = RunRlx(dir, {"--format=csv", "CUT.mtx", "NAMED.mtx", "BAD.mtx", "EMPTY.mtx", "absent.mtx"});
  EXPECT_EQ(result.status, 1);
  // Equality with the golden file of NAMED alone also shows that the failing files leave no rows
  // and no second header.
  EXPECT_EQ(result.out, Slurp(Golden() / "NAMED.csv"));
  EXPECT_EQ(result.err,
            "rlx: CUT.mtx: not a network file rlx can read (as weight text: line 2, column 1: expected a weights "
            "line, found the end of the file)\n"
            "rlx: BAD.mtx: line 3, column 5: expected a number, found \"abc\"\n"
            "rlx: EMPTY.mtx: line 2, column 13: expected a number of inputs of at least 1, found \"0\"\n"
            "rlx: absent.mtx: File not found in module RLX      at address 1000:0020\n");
}

TEST_F(CommandLineTest, NamesAndPlacesOfFiles) {
  fs::create_directories(dir / "sub" / "deeper");
  fs::copy_file(dir / "NAMED.mtx", dir / "sub" / "deeper" / "NAMED.mtx");
  // Of the copies only this one gets a definition file beside it, and in lower case. Its rows must
  // therefore carry the names abc and yield, while the others have an empty input name and OUT#1.
  fs::copy_file(dir / "NAMED.DEF", dir / "sub" / "deeper" / "named.def");
  fs::copy_file(dir / "NAMED.mtx", dir / "NOEXT");
  fs::copy_file(dir / "NAMED.mtx", dir / "UPPER.MTX");
  fs::copy_file(dir / "NAMED.mtx", dir / ".hidden.mtx");
  fs::copy_file(dir / "NAMED.mtx", dir / "network_a.mtx");
  // The CSV repeats the file as it was given. The report shows a DOS base name, shortened where
  // the 8.3 form cannot hold it: network_a has nine characters and becomes NETWOR~1.
  struct Case {
    std::string file;
    std::string firstRow;  // the CSV's first row
    std::string stampBase; // the stamp line's base name in the report
  } cases[] = {
      {"sub/deeper/NAMED.mtx", "sub/deeper/NAMED.mtx,1,abc,1,   yield,5\r\n", "NAMED"},
      {"NOEXT", "NOEXT,1,,1,OUT#1,5\r\n", "NOEXT"},
      {"UPPER.MTX", "UPPER.MTX,1,,1,OUT#1,5\r\n", "UPPER"},
      {".hidden.mtx", ".hidden.mtx,1,,1,OUT#1,5\r\n", "HIDDEN~1"},
      {"network_a.mtx", "network_a.mtx,1,,1,OUT#1,5\r\n", "NETWOR~1"},
  };
  for (const Case& c : cases) {
    Result result = RunRlx(dir, {"--format=csv", c.file});
    EXPECT_EQ(result.status, 0) << c.file << result.err;
    // The table has further rows, so only as much of it as the expected first row is compared.
    EXPECT_EQ(WithoutHeader(result.out).substr(0, c.firstRow.size()), c.firstRow) << c.file;
    result = RunRlx(dir, {c.file});
    EXPECT_THAT(result.out, HasSubstr("\r\n   " + c.stampBase + ": ")) << c.file;
  }
}

TEST_F(CommandLineTest, MeasuresInCsv) {
  // Shares are percentages of an output's total: 5 and 14 add up to 19, and 100 * 5 / 19 is
  // 26.3157. The signed measure lets contributions of opposite sign cancel, so input 1 falls from
  // 5 to -3 while input 2 stays at 14.
  struct Case {
    std::string measure;
    std::string rows;
  } cases[] = {
      {"relevance", "NAMED.mtx,1,abc,1,   yield,5\r\nNAMED.mtx,2,longname,1,   yield,14\r\n"},
      {"signed", "NAMED.mtx,1,abc,1,   yield,-3\r\nNAMED.mtx,2,longname,1,   yield,14\r\n"},
      {"share", "NAMED.mtx,1,abc,1,   yield,26.31578947368421\r\nNAMED.mtx,2,longname,1,   yield,73.6842105263158\r\n"},
  };
  for (const Case& c : cases) {
    const Result result = RunRlx(dir, {"--format=csv", "--measure=" + c.measure, "NAMED.mtx"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(WithoutHeader(result.out), c.rows) << c.measure;
  }
}

TEST_F(CommandLineTest, WriteGivesTheSameOutputsInFilesBesideTheWeightFiles) {
  for (const char* format : {"rlx", "csv", "json", "svg"}) {
    const std::string option = std::string("--format=") + format;
    const Result toOutput = RunRlx(dir, {option, "NAMED.mtx"});
    // The second weight file shows that each input gets an output of its own; the run to standard
    // output covers NAMED alone, so only that file's contents are compared.
    const Result written = RunRlx(dir, {option, "--write", "NAMED.mtx", "NINE.mtx"});
    EXPECT_EQ(written.status, 0) << format << written.err;
    EXPECT_THAT(written.out, IsEmpty()) << format;
    // The report's extension is in upper case and the others in lower case, which matters on a
    // file system that tells case apart.
    const std::string extension = std::string(format) == "rlx" ? ".RLX" : std::string(".") + format;
    ASSERT_TRUE(fs::exists(dir / ("NAMED" + extension))) << format;
    EXPECT_TRUE(fs::exists(dir / ("NINE" + extension))) << format;
    if (std::string(format) == "rlx") {
      // The two runs may fall on different times, so the stamp line is left out. The CSV and JSON
      // must agree byte for byte.
      EXPECT_EQ(WithoutStamp(Slurp(dir / "NAMED.RLX")), WithoutStamp(toOutput.out));
    } else if (std::string(format) != "svg") {
      EXPECT_EQ(Slurp(dir / ("NAMED" + extension)), toOutput.out) << format;
    } else {
      EXPECT_THAT(Slurp(dir / "NAMED.svg"), StartsWith("<?xml"));
    }
  }
  // Looks over the directory once all formats have been written, so a leftover from any of the
  // runs is found.
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_THAT(entry.path().filename().string(), ::testing::Not(StartsWith(".~rlx")));
  }
}

// Outputs longer than one DOS write can carry arrive whole, the picture and the table alike.
TEST_F(CommandLineTest, OutputsOfTheLargestNetworkAreWrittenWhole) {
  fs::copy_file(fs::path(RLX_SOURCE_DIR) / "examples" / "LARGEST.mtx", dir / "LARGEST.mtx");
  for (const char* format : {"svg", "csv"}) {
    const Result shown = RunRlx(dir, {std::string("--format=") + format, "LARGEST.mtx"});
    const Result result = RunRlx(dir, {std::string("--format=") + format, "--write", "LARGEST.mtx"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(WithoutStampTime(Slurp(dir / (std::string("LARGEST.") + format))), WithoutStampTime(shown.out)) << format;
  }
  EXPECT_GT(Slurp(dir / "LARGEST.csv").size(), 65536u);
  const std::string picture = Slurp(dir / "LARGEST.svg");
  EXPECT_GT(picture.size(), 4096u);
  EXPECT_TRUE(picture.ends_with("</svg>\n"));
  EXPECT_NE(picture.find(">the other 778: largest</text>"), std::string::npos);
}

TEST_F(CommandLineTest, AReportThatCannotBeWrittenFailsThatFileAndKeepsTheOldOne) {
  Put("NAMED.RLX", "the previous report\r\n");
  // Only the file is made read-only. The directory stays writable, so NINE.RLX can still be
  // created.
  fs::permissions(dir / "NAMED.RLX", fs::perms::owner_read);
  const Result result = RunRlx(dir, {"--write", "NAMED.mtx", "NINE.mtx"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, StartsWith("rlx: NAMED.mtx: "));
  EXPECT_EQ(Slurp(dir / "NAMED.RLX"), "the previous report\r\n");
  EXPECT_TRUE(fs::exists(dir / "NINE.RLX"));
}

// Every output that cannot be written fails in the program's own words, at the report unit's
// step that met the failure, and leaves the old file as it was.
TEST_F(CommandLineTest, AWriteFailureReadsTheSameInEveryFormat) {
  for (const char* format : {"rlx", "csv", "json", "svg"}) {
    const std::string target = std::string("NAMED.") + (std::string(format) == "rlx" ? "RLX" : format);
    Put(target, "the previous output\r\n");
    // Each format has a target of its own, so the read-only file of one round does not stand in
    // the way of the next.
    fs::permissions(dir / target, fs::perms::owner_read);
    const Result result = RunRlx(dir, {std::string("--format=") + format, "--write", "NAMED.mtx"});
    EXPECT_EQ(result.status, 1) << format;
    // The whole of standard error is compared, so the module and address must be the same for all
    // four formats too.
    EXPECT_EQ(result.err, "rlx: NAMED.mtx: Path/File access error in module RLX      at address 1500:0010\n")
        << format;
    EXPECT_EQ(Slurp(dir / target), "the previous output\r\n") << format;
  }
}

// A read-only file system is one failure, worded alike whether the old output is there or not,
// and alike in every format.
TEST_F(CommandLineTest, AReadOnlyFileSystemReadsTheSameInEveryFormat) {
  for (bool oldOutput : {false, true}) {
    for (const char* format : {"rlx", "csv", "json", "svg"}) {
      const std::string target = std::string("NAMED.") + (std::string(format) == "rlx" ? "RLX" : format);
      fs::remove(dir / target);
      if (oldOutput) Put(target, "the previous output\r\n");
      const std::optional<Result> result =
          RunRlxOnReadOnlyFileSystem(dir, {std::string("--format=") + format, "--write", "NAMED.mtx"});
      if (!result) GTEST_SKIP() << "no mount namespace to be had here";
      const std::string label = std::string(format) + (oldOutput ? " over an old output" : "");
      EXPECT_EQ(result->status, 1) << label;
      EXPECT_EQ(result->err, "rlx: NAMED.mtx: Permission denied in module RLX      at address 1500:0010\n") << label;
      EXPECT_EQ(fs::exists(dir / target), oldOutput) << label;
    }
  }
}

TEST_F(CommandLineTest, ParallelProcessesWritingReportsInOneDirectoryNeverCollide) {
  std::vector<std::string> names;
  // All copies hold the same network, so every run must give the same values and only the file
  // name in the rows may differ.
  for (int k = 0; k < 24; ++k) {
    names.push_back("NET" + std::to_string(k) + ".mtx");
    fs::copy_file(dir / "WORKED.mtx", dir / names.back());
  }
  std::vector<std::thread> runs;
  // Sized before the threads start: each writes its own element, and the vector must not
  // reallocate under them.
  std::vector<Result> results(names.size());
  for (size_t k = 0; k < names.size(); ++k) {
    // k is captured by value because the loop goes on changing it; what is captured by reference
    // outlives the threads, which are joined below.
    runs.emplace_back([&, k] { results[k] = RunRlx(dir, {"--format=csv", "--write", names[k]}); });
  }
  for (std::thread& run : runs) run.join();
  const std::string expected = WithoutHeader(Slurp(Golden() / "WORKED.csv"));
  for (size_t k = 0; k < names.size(); ++k) {
    EXPECT_EQ(results[k].status, 0) << results[k].err;
    const std::string base = "NET" + std::to_string(k);
    std::string want = expected;
    // WORKED.mtx is 10 characters long. The replacement, such as NET7.mtx, does not contain it, so
    // the search comes to an end.
    for (size_t at; (at = want.find("WORKED.mtx")) != std::string::npos;) want.replace(at, 10, base + ".mtx");
    EXPECT_EQ(WithoutHeader(Slurp(dir / (base + ".csv"))), want) << base;
  }
}

}  // namespace
TEST_F(CommandLineTest, RlxThreadsIsAWholeNumberFromOneUp) {
  const Result reference = RunRlx(dir, {"--format=csv", "NAMED.mtx"});
  ASSERT_EQ(reference.status, 0) << reference.err;
  for (const char* threads : {"1", "3", "1000"}) {
    const Result result = RunRlx(dir, {"--format=csv", "NAMED.mtx"}, false, {{"RLX_THREADS", threads}});
    EXPECT_EQ(result.status, 0) << threads << ": " << result.err;
    EXPECT_EQ(result.out, reference.out) << threads;
  }
  for (const char* threads : {"0", "", "-1", "two", "2.5", " 2"}) {
    const Result result = RunRlx(dir, {"--format=csv", "NAMED.mtx"}, false, {{"RLX_THREADS", threads}});
    EXPECT_EQ(result.status, 2) << "'" << threads << "'";
    EXPECT_EQ(result.err, "rlx: RLX_THREADS must be a whole number from 1 up; try 'rlx --help'\n") << "'" << threads << "'";
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace rlx::batch_test
