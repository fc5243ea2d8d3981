#pragma once
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace rlx::e2e {

using namespace std::chrono_literals;

// How long a condition may take before a test gives up. Generous: a loaded machine is slow, and a
// passing test never waits for it.
inline constexpr std::chrono::milliseconds kPatience = 10s;

// Keys as a terminal of type xterm-256color sends them (in keypad mode, as curses sets it).
namespace keys {
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kUp = "\x1bOA";
inline constexpr std::string_view kDown = "\x1bOB";
inline constexpr std::string_view kRight = "\x1bOC";
inline constexpr std::string_view kLeft = "\x1bOD";
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kPgDn = "\x1b[6~";
}  // namespace keys

// A fresh, empty working directory, removed with everything in it at the end.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& name, std::string_view contents) const;
  std::optional<std::string> Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// One screen cell as the terminal shows it.
struct ScreenCell {
  std::string text;  // UTF-8; a blank for an empty cell
  bool bold = false, underline = false, reverse = false, blink = false;
  int foreground = -1;  // palette index, -1 for the terminal's default
  int background = -1;
  // A direct colour as 0xRRGGBB (foreground and background are then -2); -1 otherwise.
  long foregroundRgb = -1;
  long backgroundRgb = -1;
};

// The binary in a pseudo-terminal: keys go in as bytes, the screen comes back through a terminal
// emulator. Rows and columns count from 1, as the program's screens do.
class PtySession {
 public:
  struct Options {
    int rows = 25;
    int columns = 80;
    // Beside a small fixed environment (PATH, HOME, TERM=xterm-256color, LANG=C.UTF-8): a value
    // sets the variable, nullopt removes it.
    std::map<std::string, std::optional<std::string>> environment;
    bool stderrToPipe = false;  // else standard error is the terminal too
    bool stdoutToPipe = false;  // else standard output is the terminal
    // The largest file the program may write (RLIMIT_FSIZE), as `ulimit -f` sets it; signals
    // stay as a shell leaves them, so the program meets SIGXFSZ at its default action.
    std::optional<rlim_t> fileSizeLimit;
    // Run as root, the program loses the power to read and write past permission bits (the
    // capabilities that override them leave its bounding set), so that a file without read
    // permission is unreadable to it as to any user. Without root this changes nothing.
    bool permissionsBind = false;
  };

  PtySession(const std::filesystem::path& directory, Options options);
  explicit PtySession(const std::filesystem::path& directory) : PtySession(directory, Options{}) {}
  ~PtySession();  // a child still running is killed
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void Type(std::string_view bytes);
  void Signal(int signal);
  // The process is stopped by job control, as a shell's wait sees it before it offers `fg`.
  bool Stopped() const;
  void HangUp();  // closes the terminal, as a closed terminal window does; the screen is gone then
  void Resize(int rows, int columns);  // the window and the emulator, as a terminal window does

  // Reads the program's output until the condition holds or the patience runs out.
  bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = kPatience);
  bool WaitForText(int row, int column, std::string_view text, std::chrono::milliseconds limit = kPatience);
  bool WaitForTextAnywhere(std::string_view text, std::chrono::milliseconds limit = kPatience);
  // Reads the program's output until the file exists (it is created or renamed into place).
  bool WaitForFile(const std::filesystem::path& file, std::chrono::milliseconds limit = kPatience);
  // Reads until nothing has arrived for `quiet`, to see that something does not happen.
  void Settle(std::chrono::milliseconds quiet = 300ms);

  // The exit status (WEXITSTATUS, or 128 + the signal that killed it), nullopt if it runs on.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit = kPatience);
  bool Running();
  pid_t Pid() const { return child_; }
  // Once the program has ended: the most memory it held at once (its peak resident set).
  std::optional<long> PeakResidentKiB() const { return peakResidentKiB_; }

  std::string Text(int row, int column, int length) const;
  std::string Row(int row) const;  // the whole row, trailing blanks kept
  std::string Screen() const;      // every row, joined by line feeds
  ScreenCell Cell(int row, int column) const;
  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const { return cursorVisible_; }
  bool AlternateScreen() const { return alternateScreen_; }
  int Bells() const { return bells_; }

  termios ModesAtStart() const { return modesAtStart_; }
  termios Modes() const;                 // the terminal's modes now
  void SetModes(const termios& modes);   // as a shell sets them while the program is stopped
  // Held, the program's writes to the terminal wait, as at a terminal that sent XOFF or a slow link.
  void HoldOutput(bool held);
  void ShellWrites(std::string_view bytes);  // output of another process on the same terminal
  bool ProcessGroupGone() const;         // nothing of the program's session is left running
  std::string StandardError();           // with stderrToPipe: what the program wrote there
  std::string StandardOutput();          // with stdoutToPipe: what the program wrote there
  const std::string& Output() const { return output_; }  // every byte received

 private:
  void Pump(int timeoutMs, int alsoWatched = -1);  // returns early when `alsoWatched` is readable
  void Feed(const char* bytes, size_t length);
  static int SetTermProp(int property, void* value, void* user);
  static int Bell(void* user);
  static void Reply(const char* bytes, size_t length, void* user);

  int master_ = -1;
  int slave_ = -1;  // kept open: the modes can be read after the program ends
  int stderrPipe_ = -1;
  int stdoutPipe_ = -1;
  int pidfd_ = -1;
  // The watch of WaitForFile, kept to the end: closing a watch can take the kernel tens of
  // milliseconds, which a timed wait must not include.
  int fileEvents_ = -1;
  pid_t child_ = -1;
  std::optional<int> status_;
  std::optional<long> peakResidentKiB_;
  termios modesAtStart_{};
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
  bool alternateScreen_ = false;
  int bells_ = 0;
  std::string output_;
  std::string unfedTail_;  // the start of a control sequence not yet handed to the emulator
  std::string stderr_;
  std::string stdout_;
};

// Runs the binary with standard input, output and error on pipes and no controlling terminal.
struct DetachedRun {
  int status = -1;
  std::string standardError;
};
DetachedRun RunWithoutTerminal(const std::filesystem::path& directory);

// Whether a program started with Options::permissionsBind is refused a file that has no
// permission bits: always for an ordinary user, for root when its capabilities can be dropped.
bool PermissionBitsBind();

}  // namespace rlx::e2e
