/*
 * Runs the program in a child process on a pseudo-terminal and gives tests the screen a user would
 * see. The constructor forks and execs the binary, then sets up a libvterm emulator; Pump collects
 * what the program writes, Feed hands it to the emulator, and the screen queries read the
 * emulator's cells. The waits call Pump in a loop, so the emulated screen changes only while a
 * test waits, settles or is held up in typing. Running reaps the child and keeps its status for
 * later calls. The free functions at the end work without the emulator.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <linux/capability.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace rlx::e2e {
namespace fs = std::filesystem;
namespace {

// The first byte carries the length and the top bits, each further byte six bits more. U+2518, a
// frame corner, takes the three-byte branch and becomes E2 94 98.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The 256-colour entries by which the program draws the 16 PC colours, in the order of the
// terminal's first 16 colours (black, red, green, brown, blue, magenta, cyan, light grey, ...).
constexpr int kPcColourEntries[16] = {16, 124, 34, 130, 19, 127, 37, 248, 240, 203, 83, 227, 63, 207, 87, 231};

// The default test comes first because libvterm marks a default colour with a flag beside its
// ordinary type. Palette entry 19 is found at place 4 of the table and gives 4; an entry outside
// the table, such as 200, keeps its own number.
int ColourIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    for (int c = 0; c < 16; ++c) {
      if (kPcColourEntries[c] == colour.indexed.idx) return c;  // tests speak of the PC colours
    }
    return colour.indexed.idx;
  }
  return -2;  // a direct colour: see ScreenCell's foregroundRgb and backgroundRgb
}

// Folds both endings into one number as a shell does: exit(3) gives 3, death by SIGKILL (9) gives
// 137.
int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

// The child's environment: small and fixed, so the tests do not depend on the caller's.
std::vector<std::string> Environment(const fs::path& home,
                                     const std::map<std::string, std::optional<std::string>>& changes) {
  std::map<std::string, std::optional<std::string>> variables = {
      {"PATH", std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"},
      {"HOME", home.string()},
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
  };
  // A nullopt replaces the default instead of erasing it, and the loop below passes it over. The
  // map also keeps each name single, so a changed TERM cannot stand beside the default one.
  for (const auto& [name, value] : changes) variables[name] = value;
  std::vector<std::string> environment;
  for (const auto& [name, value] : variables) {
    if (value) environment.push_back(name + "=" + *value);
  }
  return environment;
}

// The pointers lead into the strings of `words`, which must stay alive and unchanged until exec.
// The closing null is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child after fork: signals as a freshly started program finds them.
void ResetSignals() {
  // A blocked signal mask and ignored signals both survive exec, so whatever the test runner had
  // set would otherwise reach the program.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int signal : {SIGPIPE, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGCHLD, SIGXFSZ}) {
    std::signal(signal, SIG_DFL);
  }
}

// In the child after fork: the capabilities that let root past permission bits are dropped from
// the bounding set, so the program does not regain them at exec. Fails quietly without root.
void DropPermissionOverride() {
  for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
  }
}

// Reads what is there without blocking; false once the writer has closed its end.
bool ReadAvailable(int fd, std::string& into) {
  // The descriptor must be non-blocking: the loop ends when a read finds nothing more, and would
  // hang there otherwise.
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      // An error, EAGAIN among them, counts as still open; only a read of 0 bytes is the end.
      return got < 0;
    }
  }
}

// A pipe from the program: read into `into`; closed and forgotten at its end.
void DrainPipe(int& fd, std::string& into) {
  // The caller's descriptor becomes -1, which poll passes over. A finished pipe left in the list
  // would report its hang-up at each poll and turn the waits into a busy loop.
  if (fd >= 0 && !ReadAvailable(fd, into)) {
    close(fd);
    fd = -1;
  }
}

}  // namespace

TempDirectory::TempDirectory() {
  std::string pattern = (fs::temp_directory_path() / "rlx-e2e-XXXXXX").string();
  // mkdtemp puts the real name in place of the X's, so `pattern` holds the path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  // The overload with an error code does not throw for a file it cannot remove, as suits a
  // destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void TempDirectory::Write(const std::string& name, std::string_view contents) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

std::optional<std::string> TempDirectory::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  // A file that cannot be opened gives nullopt, an empty one gives an empty string.
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

PtySession::PtySession(const fs::path& directory, Options options) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  // Taken before the fork, so these are the modes no program has touched yet.
  tcgetattr(slave_, &modesAtStart_);
  int errorPipe[2] = {-1, -1};
  if (options.stderrToPipe && pipe(errorPipe) != 0) throw std::runtime_error("pipe failed");
  int outputPipe[2] = {-1, -1};
  if (options.stdoutToPipe && pipe(outputPipe) != 0) throw std::runtime_error("pipe failed");

  // Built before the fork, so that the child has no memory to allocate between fork and exec.
  std::vector<std::string> environment = Environment(directory, options.environment);
  std::vector<char*> envp = Pointers(environment);
  std::vector<std::string> arguments = {"rlx"};
  std::vector<char*> argv = Pointers(arguments);
  const std::string directoryText = directory.string();

  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    // With a copy of the master left in the child, closing it in HangUp would not hang up the
    // terminal.
    close(master_);
    if (chdir(directoryText.c_str()) != 0) _exit(126);
    // Starts a new session with the slave as controlling terminal and as descriptors 0 to 2. The
    // pipes must therefore be put in place after it. The child also becomes leader of a process
    // group with its own pid, which the kill calls on -child_ rely on.
    if (login_tty(slave_) != 0) _exit(126);
    if (errorPipe[1] >= 0) {
      dup2(errorPipe[1], STDERR_FILENO);
      close(errorPipe[0]);
      close(errorPipe[1]);
    }
    if (outputPipe[1] >= 0) {
      dup2(outputPipe[1], STDOUT_FILENO);
      close(outputPipe[0]);
      close(outputPipe[1]);
    }
    ResetSignals();
    if (options.fileSizeLimit) {
      const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (options.permissionsBind) DropPermissionOverride();
    execve(RLX_BINARY, argv.data(), envp.data());
    // Reached only if exec failed. As in a shell, 127 stands for that and 126 for a setup step
    // that failed before it.
    _exit(127);
  }
  // The parent gives up its copy of the writing end, or the pipe would never come to its end after
  // the program has gone.
  if (errorPipe[1] >= 0) {
    close(errorPipe[1]);
    stderrPipe_ = errorPipe[0];
    fcntl(stderrPipe_, F_SETFL, O_NONBLOCK);
  }
  if (outputPipe[1] >= 0) {
    close(outputPipe[1]);
    stdoutPipe_ = outputPipe[0];
    fcntl(stdoutPipe_, F_SETFL, O_NONBLOCK);
  }
  // Pump reads until nothing is left and Type retries when the queue is full; both need calls that
  // return at once.
  fcntl(master_, F_SETFL, O_NONBLOCK);
  // Readable once the child has ended, so a wait for its end returns at that moment. Where the
  // kernel has no pidfd, the end is seen at the next look instead.
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, child_, 0));

  vterm_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vterm_, 1);
  // What the emulator answers to the program's queries goes back through Reply as if it had been
  // typed.
  vterm_output_set_callback(vterm_, &PtySession::Reply, this);
  screen_ = vterm_obtain_screen(vterm_);
  // Static because libvterm keeps the pointer, not a copy. All sessions share the table, and
  // `user` tells them apart.
  static VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = [](VTermProp property, VTermValue* value, void* user) {
      auto* session = static_cast<PtySession*>(user);
      if (property == VTERM_PROP_CURSORVISIBLE) session->cursorVisible_ = value->boolean != 0;
      if (property == VTERM_PROP_ALTSCREEN) session->alternateScreen_ = value->boolean != 0;
      return 1;
    };
    c.bell = [](void* user) {
      ++static_cast<PtySession*>(user)->bells_;
      return 1;
    };
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);  // as a real terminal window has one
  // Output the program has written by now is not lost: it waits in the pseudo-terminal until the
  // first Pump.
  vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
  // Running reaps a child that has already ended, so the kill and the blocking waitpid concern
  // only one still alive. SIGKILL cannot be caught, so that wait does not depend on the program's
  // cooperation.
  if (Running()) {
    kill(child_, SIGKILL);
    int ignored = 0;
    waitpid(child_, &ignored, 0);
  }
  if (child_ > 0) kill(-child_, SIGKILL);  // anything the program left in its session
  if (vterm_) vterm_free(vterm_);
  for (int fd : {master_, slave_, stderrPipe_, stdoutPipe_, pidfd_, fileEvents_}) {
    if (fd >= 0) close(fd);
  }
}

void PtySession::Reply(const char* bytes, size_t length, void* user) {
  auto* session = static_cast<PtySession*>(user);
  [[maybe_unused]] const ssize_t ignored = write(session->master_, bytes, length);
}

void PtySession::Feed(const char* bytes, size_t length) {
  // Kept before any rewriting, so Output() shows the bytes as they came over the wire.
  output_.append(bytes, length);
  // The emulator reads a direct colour's "38:2::R:G:B" (with the empty colour space that the
  // direct-colour descriptions send, as terminals read it) as "38:2:missing:R:G"; it is handed
  // "38:2:R:G:B" instead. A control sequence cut off at the end waits for the rest.
  std::string text = unfedTail_ + std::string(bytes, length);
  unfedTail_.clear();
  const size_t escape = text.rfind('\x1b');
  // The search starts two bytes after ESC because the "[" of a control sequence is itself in the
  // list of final bytes. A chunk ending in "ESC[38:2:" is held back, and so the ":2::" that the
  // next chunk completes is still found. From 64 bytes on the text is handed over unfinished, so
  // an unterminated sequence cannot hold up output for good.
  if (escape != std::string::npos && text.size() - escape < 64 &&
      text.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", escape + 2) == std::string::npos) {
    unfedTail_ = text.substr(escape);
    text.erase(escape);
  }
  // Drops the second of the two colons: "38:2::255:0:0" becomes "38:2:255:0:0".
  for (size_t at = text.find(":2::"); at != std::string::npos; at = text.find(":2::", at)) text.erase(at + 3, 1);
  vterm_input_write(vterm_, text.data(), text.size());
}

void PtySession::Pump(int timeoutMs, int alsoWatched) {
  // A negative descriptor is not watched.
  pollfd watched[5] = {{master_, POLLIN, 0}, {stderrPipe_, POLLIN, 0}, {stdoutPipe_, POLLIN, 0},
                       {pidfd_, POLLIN, 0}, {alsoWatched, POLLIN, 0}};
  // A timeout and an interrupted poll look alike to the caller, which keeps its own deadline and
  // comes back.
  if (poll(watched, 5, timeoutMs) <= 0) return;
  if (watched[0].revents & POLLIN) {
    std::string received;
    ReadAvailable(master_, received);
    Feed(received.data(), received.size());
  }
  // Any event counts here, not only POLLIN: a pipe whose writer has gone may report a bare
  // hang-up, and DrainPipe must run to close it. The last two descriptors only wake the poll.
  if (watched[1].revents != 0) DrainPipe(stderrPipe_, stderr_);
  if (watched[2].revents != 0) DrainPipe(stdoutPipe_, stdout_);
}

void PtySession::Type(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(master_, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += static_cast<size_t>(wrote);
    } else if (wrote < 0 && errno != EINTR && errno != EAGAIN) {
      throw std::runtime_error("cannot type into the terminal");
    } else {
      // The input queue is full. Reading output meanwhile lets a program that is stuck writing to
      // the terminal go on and come to its input, where plain retrying could leave both sides
      // waiting.
      Pump(10);
    }
  }
}

void PtySession::Signal(int signal) {
  // Once status_ is set the child has been reaped, and its pid may belong to another process.
  if (child_ > 0 && !status_) kill(child_, signal);
}

bool PtySession::Stopped() const {
  if (child_ <= 0 || status_) return false;
  std::ifstream stat("/proc/" + std::to_string(child_) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t nameEnd = line.rfind(')');  // the command name may hold blanks and parentheses
  // In "1234 (rlx) T 1 ..." the state stands two places after the parenthesis. T is a stop by
  // signal; a stop under a debugger is a small t.
  return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'T';
}

void PtySession::HangUp() {
  if (master_ >= 0) close(master_);
  // At -1 the poll passes over the master and the destructor does not close it twice.
  master_ = -1;
}

void PtySession::Resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // Both sizes change before the next Pump, so the redraw that answers SIGWINCH meets an emulator
  // of the new size.
  vterm_set_size(vterm_, rows, columns);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the program
}

bool PtySession::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Tested before the deadline, so a condition already true costs no wait, and one fulfilled by
    // the last Pump still counts.
    if (condition()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Slices of at most 20 ms, because a condition may look at things that do not wake the poll,
    // such as Stopped. The time left is at least 1 here; a negative timeout would make poll wait
    // without end.
    Pump(static_cast<int>(std::min<long long>(left.count(), 20)));
  }
}

bool PtySession::WaitForFile(const fs::path& file, std::chrono::milliseconds limit) {
  if (fileEvents_ < 0) fileEvents_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  const int events = fileEvents_;
  // The directory is watched, since the file may not exist yet. The watch is set before the first
  // look, so a file created in between is not missed. Without inotify the loop looks every 20 ms
  // or sooner.
  if (events >= 0) inotify_add_watch(events, file.parent_path().c_str(), IN_CREATE | IN_MOVED_TO);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool found = false;
  for (;;) {
    if (fs::exists(file)) {
      found = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    Pump(static_cast<int>(std::min<long long>(left.count(), 20)), events);
    if (events >= 0) {
      char buffer[4096];
      // Events are thrown away because fs::exists decides. Left unread, they would keep the
      // descriptor readable and make each Pump return at once.
      while (read(events, buffer, sizeof buffer) > 0) {
      }
    }
  }
  return found;
}

bool PtySession::WaitForText(int row, int column, std::string_view text, std::chrono::milliseconds limit) {
  const int length = static_cast<int>(text.size());
  // Compared cell by cell, so that the text may hold glyphs of several bytes.
  return WaitFor([&] {
    std::string shown;
    // The byte count is an upper bound for the cells, as a cell gives at least one byte. For the
    // three bytes of U+2518 up to three cells could be read, but the first one fills the length
    // and ends the loop.
    for (int c = column; c < column + length && c <= 200; ++c) {
      shown += Text(row, c, 1);
      if (shown.size() >= text.size()) break;
    }
    return shown == text;
  }, limit);
}

bool PtySession::WaitForTextAnywhere(std::string_view text, std::chrono::milliseconds limit) {
  // Screen puts a line feed after each row, so text that runs on into the next row is not found.
  return WaitFor([&] { return Screen().find(text) != std::string::npos; }, limit);
}

void PtySession::Settle(std::chrono::milliseconds quiet) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    const size_t before = output_.size();
    Pump(static_cast<int>(quiet.count()));
    // Each arrival of terminal output starts a new quiet period; a program that never stops
    // writing is given up after kPatience.
    if (output_.size() == before) return;
  }
}

bool PtySession::Running() {
  if (status_ || child_ <= 0) return false;
  int waitStatus = 0;
  rusage usage{};
  // The status can be collected only once, so it is kept in status_ and later calls return early.
  // A stopped child counts as running, since WUNTRACED is not asked for. wait4 also gives the
  // resource usage, whose ru_maxrss is in KiB on Linux.
  if (wait4(child_, &waitStatus, WNOHANG, &usage) == child_) {
    status_ = StatusOf(waitStatus);
    if (pidfd_ >= 0) close(pidfd_);  // readable for good now
    pidfd_ = -1;
    peakResidentKiB_ = usage.ru_maxrss;
    return false;
  }
  return true;
}

std::optional<int> PtySession::WaitForExit(std::chrono::milliseconds limit) {
  if (!WaitFor([&] { return !Running(); }, limit)) return std::nullopt;
  // SIZE_MAX makes the loop run at least once; it ends when a Pump without waiting adds nothing.
  for (size_t before = SIZE_MAX; before != output_.size();) {  // what it wrote before it ended
    before = output_.size();
    Pump(0);
  }
  return status_;
}

std::string PtySession::Text(int row, int column, int length) const {
  std::string text;
  for (int c = column; c < column + length; ++c) text += Cell(row, c).text;
  return text;
}

std::string PtySession::Row(int row) const {
  int rows = 0, columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  return Text(row, 1, columns);
}

std::string PtySession::Screen() const {
  int rows = 0, columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  std::string screen;
  for (int row = 1; row <= rows; ++row) screen += Row(row) + "\n";
  return screen;
}

ScreenCell PtySession::Cell(int row, int column) const {
  VTermScreenCell cell{};
  ScreenCell result;
  // Positions from 1 become libvterm's from 0. One outside the screen gives a blank with default
  // colours, so callers need not check the size.
  if (vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell) == 0) {
    result.text = " ";
    return result;
  }
  // A cell may hold a base character and combining marks; a zero ends the list early.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) AppendUtf8(result.text, cell.chars[i]);
  if (result.text.empty()) result.text = " ";
  result.bold = cell.attrs.bold != 0;
  result.underline = cell.attrs.underline != 0;
  result.reverse = cell.attrs.reverse != 0;
  result.blink = cell.attrs.blink != 0;
  result.foreground = ColourIndex(cell.fg, true);
  result.background = ColourIndex(cell.bg, false);
  // Shifts bind tighter than the or: red 255, green 128, blue 0 give 0xFF8000.
  if (VTERM_COLOR_IS_RGB(&cell.fg)) result.foregroundRgb = cell.fg.rgb.red << 16 | cell.fg.rgb.green << 8 | cell.fg.rgb.blue;
  if (VTERM_COLOR_IS_RGB(&cell.bg)) result.backgroundRgb = cell.bg.rgb.red << 16 | cell.bg.rgb.green << 8 | cell.bg.rgb.blue;
  return result;
}

int PtySession::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

int PtySession::CursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

termios PtySession::Modes() const {
  termios modes{};
  // Asked through the slave, which the session holds itself, so this also works after HangUp.
  tcgetattr(slave_, &modes);
  return modes;
}

void PtySession::SetModes(const termios& modes) { tcsetattr(slave_, TCSANOW, &modes); }

void PtySession::HoldOutput(bool held) { tcflow(slave_, held ? TCOOFF : TCOON); }

void PtySession::ShellWrites(std::string_view bytes) {
  // Written on the slave side, so it reaches the emulator through Pump just like the program's own
  // output.
  [[maybe_unused]] const ssize_t wrote = write(slave_, bytes.data(), bytes.size());
}

bool PtySession::ProcessGroupGone() const {
  // Signal 0 delivers nothing and only checks that the group exists. A child not yet reaped still
  // counts as a member, so call this after WaitForExit.
  return child_ > 0 && kill(-child_, 0) != 0 && errno == ESRCH;
}

std::string PtySession::StandardError() {
  // Fetches what came since the last Pump. The text is not cleared, so each call returns
  // everything from the start.
  DrainPipe(stderrPipe_, stderr_);
  return stderr_;
}

std::string PtySession::StandardOutput() {
  DrainPipe(stdoutPipe_, stdout_);
  return stdout_;
}

DetachedRun RunWithoutTerminal(const fs::path& directory) {
  int outputPipe[2], errorPipe[2];
  if (pipe(outputPipe) != 0 || pipe(errorPipe) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> environment = Environment(directory, {});
  std::vector<char*> envp = Pointers(environment);
  std::vector<std::string> arguments = {"rlx"};
  std::vector<char*> argv = Pointers(arguments);
  const std::string directoryText = directory.string();

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    setsid();  // no controlling terminal: /dev/tty cannot be opened
    if (chdir(directoryText.c_str()) != 0) _exit(126);
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, STDIN_FILENO);
    dup2(outputPipe[1], STDOUT_FILENO);
    dup2(errorPipe[1], STDERR_FILENO);
    for (int fd : {outputPipe[0], outputPipe[1], errorPipe[0], errorPipe[1], nothing}) close(fd);
    ResetSignals();
    execve(RLX_BINARY, argv.data(), envp.data());
    _exit(127);
  }
  // As long as the parent held the writing ends, the loop below would never see the pipes end.
  close(outputPipe[1]);
  close(errorPipe[1]);
  DetachedRun run;
  std::string ignoredOutput;
  int fds[2] = {outputPipe[0], errorPipe[0]};
  std::string* into[2] = {&ignoredOutput, &run.standardError};
  bool open[2] = {true, true};
  // Both pipes are read side by side: reading one to its end first could leave the program blocked
  // on the other when that is full.
  while (open[0] || open[1]) {
    pollfd watched[2] = {{open[0] ? fds[0] : -1, POLLIN, 0}, {open[1] ? fds[1] : -1, POLLIN, 0}};
    if (poll(watched, 2, static_cast<int>(kPatience.count())) <= 0) {
      // The patience runs anew after each arrival. A run killed here reports 128 + 9 = 137.
      kill(child, SIGKILL);  // it should have ended long ago
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (watched[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i], buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, static_cast<size_t>(got));
      } else if (!(got < 0 && errno == EINTR)) {
        open[i] = false;
      }
    }
  }
  close(outputPipe[0]);
  close(errorPipe[0]);
  int waitStatus = 0;
  waitpid(child, &waitStatus, 0);
  run.status = StatusOf(waitStatus);
  return run;
}

bool PermissionBitsBind() {
  TempDirectory directory;
  const fs::path locked = directory.path() / "locked";
  directory.Write("locked", "x");
  // The file can still be removed at the end, since that takes write permission on the directory,
  // not on the file.
  chmod(locked.c_str(), 0);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {  // the capabilities are worked out afresh at exec, as for the program
    DropPermissionOverride();
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDOUT_FILENO);
    dup2(nothing, STDERR_FILENO);
    execl("/bin/cat", "cat", locked.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int waitStatus = 0;
  waitpid(child, &waitStatus, 0);
  // A cat that reads the file ends with 0 and one that cannot be started with 127, so both give
  // false.
  return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 1;  // cat could not read it
}

}  // namespace rlx::e2e
