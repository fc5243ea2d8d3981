#include "cli/usage.h"

#include <gtest/gtest.h>

#include <sstream>

namespace rlx::cli {
namespace {

// The manual is reached both where the package is installed and in a checkout of the sources.
TEST(UsageTest, HelpEndsWithBothWaysToTheManual) {
  EXPECT_TRUE(UsageText().ends_with("More in the manual: man rlx (installed), or man -l doc/rlx.1 (in a checkout)\n"));
}

TEST(UsageTest, TheSynopsisNamesTheShortOptions) {
  EXPECT_NE(UsageText().find("\n       rlx -h|--help | -V|--version\n"), std::string::npos);
}

// The usage must read in an 80-column terminal without a line wrapping.
TEST(UsageTest, EveryLineFitsEightyColumns) {
  std::istringstream text(UsageText());
  for (std::string line; std::getline(text, line);) EXPECT_LE(line.size(), 80u) << line;
}

// The lines of the formats and the weight measures are wrapped from their tables; scripts and
// readers know them as they were written by hand.
TEST(UsageTest, TheFormatAndMeasureLinesWrapAsWritten) {
  const std::string lines =
      "  --format=rlx    the report as the Disk File holds it (the default; weight\n"
      "                  text only, within the full-screen program's limits)\n"
      "  --format=csv    one table: file,input,name,output,outputName,value\n"
      "  --format=json   one object per line with every measure\n"
      "  --format=svg    a heat map picture (one file only, unless --write)\n"
      "  --format=mtx    the network as a weight file (and a .DEF with --write)\n"
      "  --measure=M     what csv, svg and --summary show: relevance (whole numbers,\n"
      "                  the default for weight text), unrounded (the default for\n"
      "                  other files), signed (signs kept), share (% of the output's\n"
      "                  total) or garson (Garson's index, one hidden layer)\n"
      "                  From --data: gradient (mean dy/dx), sensitivity (% of the\n";
  EXPECT_NE(UsageText().find(lines), std::string::npos) << UsageText();
  EXPECT_NE(UsageText().find("\n       rlx [--format=rlx|csv|json|svg|mtx] [--measure=M] [--write] FILE...\n"
                             "       rlx --summary --format=csv|json|svg [--measure=M] FILE...\n"),
            std::string::npos);
}

TEST(UsageTest, ListsInWords) {
  EXPECT_EQ(InWords({}), "");
  EXPECT_EQ(InWords({"a"}), "a");
  EXPECT_EQ(InWords({"a", "b"}), "a or b");
  EXPECT_EQ(InWords({"a", "b", "c"}), "a, b or c");
}

}  // namespace
}  // namespace rlx::cli
