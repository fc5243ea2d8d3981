/*
 * Checks that usable terminal names give an empty text and the others a sentence mentioning TERM.
 */
#include "terminal/terminfo_probe.h"

#include <gtest/gtest.h>

namespace rlx::terminal {
namespace {

TEST(TerminfoProbe, RefusesTerminalsThatCannotPlaceTheCursor) {
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // compile.
  for (const char* term : {static_cast<const char*>(nullptr), "", "dumb", "no-such-terminal-rlx"}) {
    const std::string problem = ProbeTerminalDescription(term, 1);
    EXPECT_FALSE(problem.empty()) << (term ? term : "(unset)");
    EXPECT_NE(problem.find("TERM"), std::string::npos) << problem;
  }
}

TEST(TerminfoProbe, AcceptsAnAddressableTerminal) {
  EXPECT_EQ(ProbeTerminalDescription("xterm-256color", 1), "");
  EXPECT_EQ(ProbeTerminalDescription("vt100", 1), "");
}

}  // namespace
}  // namespace rlx::terminal
