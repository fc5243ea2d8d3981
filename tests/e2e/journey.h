#pragma once
// The ways through the program's screens that several tests take, in one place.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "pty_session.h"

namespace rlx::e2e {

// A network of 3 layers, 2 inputs, 4 hidden units and 1 output, as the simulator writes it:
// columns of 7 characters, CR LF line ends. Relevance of input 1 for the output: 1x1 + 0.5x2 +
// 2x3 + 1x4 = 12; of input 2: 2x1 + 1x2 + 0x3 + 1x4 = 8.
inline constexpr std::string_view kSampleNetwork =
    "weights 0 3 2 4 1 \r\n"
    "    1.0    2.0\r\n"
    "    0.5   -1.0\r\n"
    "    2.0    0.0\r\n"
    "   -1.0    1.0\r\n"
    "-------\r\n"
    "    1.0    2.0    3.0    4.0\r\n";

// A network of `inputs` inputs, one hidden unit and one output: every weight 1, so that every
// input's relevance is 1.
inline std::string NetworkOfInputs(int inputs) {
  std::string hidden, network = "weights 0 3 " + std::to_string(inputs) + " 1 1 \r\n";
  for (int i = 0; i < inputs; ++i) hidden += "    1.0";
  return network + hidden + "\r\n-------\r\n    1.0\r\n";
}

// The names in a directory, hidden ones included.
inline std::set<std::string> Entries(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

// The failure report with its message and location, waiting for its key.
inline bool FailureShown(PtySession& session, std::string_view message, std::string_view location) {
  const std::string line = std::string(message) + " in module RLX      at address " + std::string(location);
  return session.WaitForTextAnywhere(line) &&
         session.WaitForTextAnywhere("Hit any key to return to system");
}

inline bool TitleShown(PtySession& session) {
  return session.WaitForText(14, 21, "NETHERLOOM") && session.WaitForText(23, 78, "\u255D");
}

inline bool FileSelectionShown(PtySession& session) {
  return session.WaitForText(8, 18, "NETHERLOOM VARIABLE EVALUATOR: File selection") &&
         session.WaitForText(18, 14, "< Arrow keys move cursor.  Enter Selects   Esc Exits >");
}

// From the start to the file selection screen.
inline void ReachFileSelection(PtySession& session) {
  ASSERT_TRUE(TitleShown(session)) << session.Screen();
  session.Type(keys::kEnter);
  ASSERT_TRUE(FileSelectionShown(session)) << session.Screen();
}

// From the start to the evaluation of the first weight file listed (the highlight starts there).
inline void ChooseFirstWeightFile(PtySession& session) {
  ReachFileSelection(session);
  session.Type(keys::kEnter);
}

// On the output control screen: 1 Screen, 2 Printer, 3 Disk File.
inline void ChooseDestination(PtySession& session, int item) {
  ASSERT_TRUE(session.WaitForText(5, 25, "O U T P U T   C O N T R O L")) << session.Screen();
  ASSERT_TRUE(session.WaitForText(14, 19, "< Arrow keys move cursor.  Enter Selects >")) << session.Screen();
  for (int i = 1; i < item; ++i) session.Type(keys::kDown);
  session.Type(keys::kEnter);
}

// Whether the terminal's modes are those found before the program started, in what matters to
// the shell: line editing, echo, signals from keys, CR to NL on input, output processing.
inline bool ModesRestored(const PtySession& session) {
  const termios before = session.ModesAtStart();
  const termios after = session.Modes();
  constexpr tcflag_t kLocal = ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
  constexpr tcflag_t kInput = ICRNL | IXON | INLCR | IGNCR;
  constexpr tcflag_t kOutput = OPOST | ONLCR;
  return (before.c_lflag & kLocal) == (after.c_lflag & kLocal) &&
         (before.c_iflag & kInput) == (after.c_iflag & kInput) &&
         (before.c_oflag & kOutput) == (after.c_oflag & kOutput) &&
         before.c_cc[VMIN] == after.c_cc[VMIN] && before.c_cc[VTIME] == after.c_cc[VTIME];
}

}  // namespace rlx::e2e
