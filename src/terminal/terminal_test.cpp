// The terminal in a pseudo-terminal of its own, whose other side is a script: the terminal's
// answers to the question where its cursor is come late or never, as on a slow or busy terminal.
#include "terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace rlx::terminal {
namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine; a passing test never waits for it.
constexpr auto kPatience = 10s;
// What xterm-256color's description sends and answers.
constexpr std::string_view kQuestion = "\x1b[6n";
constexpr std::string_view kEnterAlternate = "\x1b[?1049h";
constexpr std::string_view kLeaveAlternate = "\x1b[?1049l";
constexpr std::string_view kToTheCorner = "\x1b[1;1H";
constexpr std::string_view kPictureText = "LAST PICTURE";
constexpr uint8_t kNoKey = 0xFF;

// What the program does in the terminal: shows a picture, takes one key, ends; it says which key
// through `keyPipe`.
[[noreturn]] void RunInTerminal(int keyPipe) {
  std::string problem;
  auto terminal = Terminal::Open(problem);
  if (!terminal) _exit(3);
  std::vector<uint8_t> cells(25 * 80 * 2);
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x07;
  }
  for (size_t i = 0; i < kPictureText.size(); ++i) cells[2 * i] = static_cast<uint8_t>(kPictureText[i]);
  host::ScreenView view;
  view.cells = cells;
  view.cursorRow = 1;
  terminal->Show(view);
  const auto key = terminal->NextKey(10'000);
  const uint8_t said = key ? static_cast<uint8_t>(key->key) : kNoKey;
  if (write(keyPipe, &said, 1) != 1) _exit(4);
  terminal->Close();
  _exit(0);
}

// The other side of the program's terminal: everything it wrote, and what the script sends it.
class ScriptedTerminal {
 public:
  ScriptedTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const winsize size{30, 100, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    const std::string terminalName = ptsname(master_);
    int keyPipe[2];
    if (pipe(keyPipe) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(keyPipe[0]);
      setsid();
      const int terminal = open(terminalName.c_str(), O_RDWR);
      if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(2);
      dup2(terminal, STDIN_FILENO);
      dup2(terminal, STDOUT_FILENO);
      setenv("TERM", "xterm-256color", 1);
      unsetenv("COLORTERM");
      RunInTerminal(keyPipe[1]);
    }
    close(keyPipe[1]);
    keyPipe_ = keyPipe[0];
  }

  ~ScriptedTerminal() {
    if (child_ > 0 && waitpid(child_, nullptr, WNOHANG) == 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (keyPipe_ >= 0) close(keyPipe_);
    if (master_ >= 0) close(master_);
  }

  bool started() const { return child_ > 0; }
  const std::string& output() const { return output_; }

  // Reads what the program writes until `text` has come after what earlier waits found.
  bool WaitFor(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      const size_t at = output_.find(text, scanned_);
      if (at != std::string::npos) {
        scanned_ = at + text.size();
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline || !ReadSome(100)) return false;
    }
  }

  void Send(std::string_view bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) ADD_FAILURE();
  }

  // Everything until the program has ended and closed the terminal; the key it took.
  uint8_t ReadToEnd() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline && ReadSome(100)) {
    }
    uint8_t key = kNoKey;
    if (read(keyPipe_, &key, 1) != 1) return kNoKey;
    return key;
  }

 private:
  // False once the terminal has no program any more.
  bool ReadSome(int waitMs) {
    pollfd readable{master_, POLLIN, 0};
    if (poll(&readable, 1, waitMs) <= 0) return true;
    char bytes[4096];
    const ssize_t got = read(master_, bytes, sizeof bytes);
    if (got <= 0) return false;
    output_.append(bytes, static_cast<size_t>(got));
    return true;
  }

  int master_ = -1;
  int keyPipe_ = -1;
  pid_t child_ = -1;
  std::string output_;
  size_t scanned_ = 0;
};

enum class Answer { AtOnce, AfterEntering, Never };

struct LateCase {
  const char* name;
  Answer first;   // to the question before the alternate screen is entered
  bool answerOnTop;  // the cursor on the top row, where the answer is what a modified F3 sends
  bool mayAskAgain;    // after leaving: only a terminal that answered in time is asked
};
void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class LateAnswerTest : public ::testing::TestWithParam<LateCase> {};

// Whatever the timing of the answers, the key typed is the key taken, and the last picture stands
// after the program has left the alternate screen, drawn from the top-left corner where a terminal
// that ignored that screen still shows it. The answer after leaving is never sent: the picture
// must not depend on it.
TEST_P(LateAnswerTest, TheKeyIsTheOneTypedAndTheLastPictureStands) {
  const LateCase& script = GetParam();
  ScriptedTerminal terminal;
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.WaitFor(kQuestion)) << terminal.output();
  const std::string answer = script.answerOnTop ? "\x1b[1;5R" : "\x1b[7;1R";
  if (script.first == Answer::AtOnce) terminal.Send(answer);
  ASSERT_TRUE(terminal.WaitFor(kEnterAlternate)) << terminal.output();
  ASSERT_TRUE(terminal.WaitFor(kPictureText)) << terminal.output();
  if (script.first == Answer::AfterEntering) terminal.Send(answer);
  terminal.Send("\r");
  ASSERT_TRUE(terminal.WaitFor(kLeaveAlternate)) << terminal.output();
  const uint8_t key = terminal.ReadToEnd();

  EXPECT_EQ(key, static_cast<uint8_t>(host::Key::Enter)) << "the key taken";
  const std::string& output = terminal.output();
  const size_t left = output.rfind(kLeaveAlternate);
  const size_t lastPainted = output.rfind(kPictureText, left);
  const size_t corner = output.rfind(kToTheCorner, left);
  EXPECT_TRUE(corner != std::string::npos && corner > lastPainted) << "the cursor left at the corner";
  const std::string afterLeaving = output.substr(left);
  EXPECT_NE(afterLeaving.find(kPictureText), std::string::npos) << "the last picture after leaving";
  if (!script.mayAskAgain) {
    EXPECT_EQ(afterLeaving.find(kQuestion), std::string::npos) << "asked again";
  }
}

const LateCase kLateCases[] = {
    // Under load an answer sent at once may come late too: then the terminal is not asked again,
    // which these expectations allow.
    {"AnsweredAtOnceNotAfterLeaving", Answer::AtOnce, false, true},
    {"AnsweredAtOnceOnTheTopRow", Answer::AtOnce, true, true},
    {"AnsweredAfterEntering", Answer::AfterEntering, false, false},
    {"AnsweredAfterEnteringOnTheTopRow", Answer::AfterEntering, true, false},
    {"NeverAnswered", Answer::Never, false, false},
};

INSTANTIATE_TEST_SUITE_P(Answers, LateAnswerTest, ::testing::ValuesIn(kLateCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace rlx::terminal
