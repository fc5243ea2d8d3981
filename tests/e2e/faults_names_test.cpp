// Host names that DOS could never have made: control characters and escape sequences, long
// names, any mix of case. They reach the screen only as DOS names or code page 437 glyphs, never
// as codes the terminal would obey, and every file can still be evaluated under its DOS name.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "journey.h"
#include "pty_session.h"

namespace rlx::e2e {
namespace {

// The row of the file selection's first column on which `name` is listed, if it is.
std::optional<int> ListedRow(const PtySession& session, const std::string& name) {
  for (int row = 10; row <= 16; ++row) {
    if (session.Text(row, 8, 12) == name + std::string(12 - name.size(), ' ')) return row;
  }
  return std::nullopt;
}

// From the file selection: evaluates `listed` into its report file and comes back.
void EvaluateToDisk(PtySession& session, const std::string& listed, const std::string& baseName) {
  ASSERT_TRUE(session.WaitFor([&] { return ListedRow(session, listed).has_value(); })) << session.Screen();
  for (int row = 10; row < *ListedRow(session, listed); ++row) session.Type(keys::kDown);
  const int row = *ListedRow(session, listed);
  ASSERT_TRUE(session.WaitFor([&] { return session.Cell(row, 8).background == 4; }))
      << "the highlight is on it\n" << session.Screen();
  session.Type(keys::kEnter);
  ChooseDestination(session, 3);
  ASSERT_TRUE(session.WaitForText(5, 4, "Saving File: " + baseName + ".RLX")) << session.Screen();
  session.Type(keys::kEnter);
  ASSERT_TRUE(FileSelectionShown(session)) << session.Screen();
}

TEST(HostNames, ControlCodesInNamesNeverReachTheTerminal) {
  TempDirectory directory;
  for (const char* name : {"a\x1b[2Jb.mtx", "tab\there.mtx", "bell\x07.mtx"}) directory.Write(name, kSampleNetwork);
  PtySession session(directory.path());
  ReachFileSelection(session);
  // The count and help lines are black on black, never sent: the list shows that all has come.
  ASSERT_TRUE(session.WaitFor([&] { return session.Text(12, 8, 1) != " "; })) << session.Screen();
  session.Settle();  // the rows are not always drawn in order: the whole picture has arrived

  // Listed under their aliases, in some directory order.
  const std::set<std::string> aliases = {"A2JB~1.MTX  ", "TABHER~1.MTX", "BELL~1.MTX  "};
  EXPECT_EQ((std::set<std::string>{session.Text(10, 8, 12), session.Text(11, 8, 12), session.Text(12, 8, 12)}), aliases)
      << session.Screen();
  // Nothing else on the screen moved: the frame, the heading, the key line, the empty rows.
  const std::string blank(80, ' ');
  const std::string inside(70, ' ');
  for (int row : {1, 2, 3, 4, 5, 6, 20, 21, 22, 23, 25}) EXPECT_EQ(session.Row(row), blank) << "row " << row;
  EXPECT_EQ(session.Row(9), "     \u250C" + [] {
    std::string line;
    for (int i = 0; i < 70; ++i) line += "\u2500";
    return line;
  }() + "\u2510   ");
  for (int row = 10; row <= 16; ++row) {
    EXPECT_EQ(session.Text(row, 1, 7), "     \u2502 ") << "row " << row;
    EXPECT_EQ(session.Text(row, 76, 5), " \u2502   ") << "row " << row;
    if (row > 12) {
      EXPECT_EQ(session.Text(row, 7, 70), inside) << "row " << row;
    }
  }
  EXPECT_EQ(session.Text(17, 6, 1), "\u2514");
  EXPECT_EQ(session.Text(17, 77, 1), "\u2518");
  EXPECT_EQ(session.Text(8, 1, 80), std::string(17, ' ') + "NETHERLOOM VARIABLE EVALUATOR: File selection" +
                                        std::string(18, ' '));
  EXPECT_EQ(session.Text(18, 14, 54), "< Arrow keys move cursor.  Enter Selects   Esc Exits >");
  EXPECT_TRUE(aliases.count(session.Text(10, 8, 12))) << "the highlighted name: " << session.Row(10);
  EXPECT_EQ(session.Cell(10, 8).background, 4);
  EXPECT_EQ(session.Bells(), 0);
  EXPECT_TRUE(session.AlternateScreen());
  EXPECT_FALSE(session.CursorVisible());

  // The alias opens its file and names the report.
  EvaluateToDisk(session, "A2JB~1.MTX", "A2JB~1");
  session.Type(keys::kEsc);
  EXPECT_EQ(session.WaitForExit(), 0);
  const auto report = directory.Read("a\x1b[2Jb.RLX");  // the host base, the extension as the program gives it
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->substr(0, 45), "   NETHERLOOM VARIABLE EVALUATOR\r\n   A2JB~1: ") << *report;
  EXPECT_NE(report->find("\r\nInput: 1     12     \r\nInput: 2      8     \r\n"), std::string::npos) << *report;
}

// Names read from a definition file reach the report screen as glyphs: an escape that would
// clear the screen or reset the terminal, a bell, a shift out, a backspace.
TEST(HostNames, ControlCodesInDefinedNamesShowAsGlyphs) {
  TempDirectory directory;
  directory.Write("sample.mtx", kSampleNetwork);
  directory.Write("sample.DEF",
                  "\x1b[2J\x07" "ab in\x1b" "c\x0e\x08\x7f\r\n"
                  "\x1b]0;x\x07\r\n"
                  "minimum\r\n");
  PtySession session(directory.path());
  ChooseFirstWeightFile(session);
  ChooseDestination(session, 1);

  EXPECT_TRUE(session.WaitForText(6, 1, "in\u2190c\u266B\u25D8\u2302     8 ")) << session.Screen();
  EXPECT_TRUE(session.WaitForText(5, 1, "\u2190[2J\u2022ab     12 ")) << session.Screen();
  EXPECT_TRUE(session.WaitForText(4, 1, "          \u2190]0;x ")) << session.Screen();
  EXPECT_TRUE(session.WaitForText(1, 1, "   NETHERLOOM VARIABLE EVALUATOR ")) << session.Screen();
  EXPECT_TRUE(session.WaitForText(2, 1, "   sample: ")) << session.Screen();
  EXPECT_EQ(session.Bells(), 0);
  EXPECT_TRUE(session.AlternateScreen());
  session.Type(keys::kEnter);
  ASSERT_TRUE(FileSelectionShown(session)) << session.Screen();
}

// Upper, lower and mixed case, and a long name under its alias, each with a definition file
// whose name is in yet another case: each is found, evaluated and named from its own file.
TEST(HostNames, EveryCaseAndLongNamesAreEvaluatedWithTheirDefinitions) {
  struct Network {
    const char* weightFile;
    const char* definitionFile;
    const char* listed;
    const char* baseName;
    const char* outputName;
    const char* reportFile;
  };
  const std::vector<Network> networks = {
      {"UPPER.MTX", "upper.def", "UPPER.MTX", "UPPER", "first", "UPPER.RLX"},
      {"lower.mtx", "LOWER.DEF", "lower.mtx", "lower", "secnd", "lower.RLX"},
      {"Mixed.mTx", "mIXED.Def", "Mixed.mTx", "Mixed", "third", "Mixed.RLX"},
      {"network with a long name.mtx", "Network With A Long Name.DEF", "NETWOR~1.MTX", "NETWOR~1", "forth",
       "network with a long name.RLX"},
  };
  TempDirectory directory;
  for (const Network& network : networks) {
    directory.Write(network.weightFile, kSampleNetwork);
    directory.Write(network.definitionFile,
                    std::string("in one  in two\r\n") + network.outputName + "\r\nminimum\r\n");
  }
  PtySession session(directory.path());
  ReachFileSelection(session);
  for (const Network& network : networks) {
    SCOPED_TRACE(network.weightFile);
    EvaluateToDisk(session, network.listed, network.baseName);
  }
  session.Type(keys::kEsc);
  EXPECT_EQ(session.WaitForExit(), 0);

  for (const Network& network : networks) {
    SCOPED_TRACE(network.weightFile);
    const auto report = directory.Read(network.reportFile);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->find("   " + std::string(network.baseName) + ": "), 34u) << *report;
    EXPECT_NE(report->find("\r\n          " + std::string(network.outputName) + " "), std::string::npos) << *report;
    EXPECT_NE(report->find("\r\nin one      12     \r\nin two     8     \r\n"), std::string::npos) << *report;
  }
}

std::string Definition(const std::string& outputName) {
  return "in one  in two\r\n" + outputName + "\r\nminimum\r\n";
}

// Names on disk that share their first letters, their base or their extension's first letters
// with others: each listed name opens its own file, takes its own definition file or none, and
// its report replaces nothing but a file of its own host base.
TEST(HostNames, EachNameKeepsToItsOwnFiles) {
  struct Evaluation {
    const char* listed;
    const char* baseName;
    const char* reportFile;
    const char* outputLabel;  // the report's column heading
  };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<Evaluation> evaluations;
    std::vector<std::string> unlisted;  // names that must not be on the list
    std::vector<std::pair<std::string, std::string>> untouched;
  };
  const std::string network(kSampleNetwork);
  const Case kCases[] = {
      {"another base's report is kept",
       {{"network_a.mtx", network}, {"network_b.rlx", "kept\r\n"}},
       {{"NETWOR~1.MTX", "NETWOR~1", "network_a.RLX", "OUT#1"}},
       {},
       {{"network_b.rlx", "kept\r\n"}}},
      {"a real name with a tilde is kept",
       {{"NETWOR~1.RLX", "from a diskette\r\n"}, {"network_a.mtx", network}},
       {{"NETWOR~2.MTX", "NETWOR~2", "network_a.RLX", "OUT#1"}},
       {},
       {{"NETWOR~1.RLX", "from a diskette\r\n"}}},
      {"a longer extension is no weight file",
       {{"model.mtx", network}, {"model.mtx2", network}, {"model.def", Definition("model")}},
       {{"model.mtx", "model", "model.RLX", "model"}},
       {"MODEL~1.MTX"},
       {}},
      {"bases equal ignoring case are one base",
       {{"Net_A.mtx", network}, {"net_a.mtx", network}, {"net_a.def", Definition("neta")}},
       {{"Net_A.mtx", "Net_A", "Net_A.RLX", "neta"}, {"NET_A~1.MTX", "NET_A~1", "Net_A.RLX", "neta"}},
       {},
       {}},
      {"another base's definition file is not taken",
       {{"experiment1.mtx", network}, {"experiment2.mtx", network}, {"experiment2.def", Definition("exp2")}},
       {{"EXPERI~1.MTX", "EXPERI~1", "experiment1.RLX", "OUT#1"},
        {"EXPERI~2.MTX", "EXPERI~2", "experiment2.RLX", "exp2"}},
       {},
       {}},
      {"names that only look like weight files",
       {{"real.mtx", network}, {"x.mtx~", network}, {"x.mtxx", network}, {"x.mtx.bak", network},
        {".mtx", network}, {"....mtx", network}},
       {{"real.mtx", "real", "real.RLX", "OUT#1"}},
       {"X~1.MTX", "X~2.MTX", "MTX~1.MTX", "_~1.MTX"},
       {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    for (const auto& [name, contents] : c.files) directory.Write(name, contents);
    PtySession session(directory.path());
    ReachFileSelection(session);
    ASSERT_TRUE(session.WaitFor([&] { return ListedRow(session, c.evaluations.front().listed).has_value(); }))
        << session.Screen();
    session.Settle();
    for (const std::string& name : c.unlisted) EXPECT_FALSE(ListedRow(session, name).has_value()) << name;
    for (const Evaluation& e : c.evaluations) {
      SCOPED_TRACE(e.listed);
      EvaluateToDisk(session, e.listed, e.baseName);
      const auto report = directory.Read(e.reportFile);
      ASSERT_TRUE(report.has_value());
      EXPECT_EQ(report->find("   " + std::string(e.baseName) + ": "), 34u) << *report;
      EXPECT_NE(report->find("\r\n          " + std::string(e.outputLabel)), std::string::npos) << *report;
    }
    session.Type(keys::kEsc);
    EXPECT_EQ(session.WaitForExit(), 0);
    for (const auto& [name, contents] : c.untouched) EXPECT_EQ(directory.Read(name), contents) << name;
  }
}

}  // namespace
}  // namespace rlx::e2e
