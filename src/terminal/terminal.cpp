#include "terminal/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

#include "host/cp437.h"
#include "terminal/attribute_colours.h"
#include "terminal/key_decoder.h"
#include "terminal/last_picture.h"
#include "terminal/terminal_glyphs.h"
#include "terminal/terminal_signals.h"
#include "terminal/terminfo_probe.h"

namespace rlx::host {
namespace {

constexpr int kEscapeDelayMs = 25;  // unless ESCDELAY says otherwise
constexpr int kPictureRows = 25;
constexpr int kPictureColumns = 80;
// Reads that keep finding the terminal readable but give nothing: its input has failed for good.
constexpr int kFruitlessReadsBeforeGone = 100;

bool HasString(const char* capability) {
  const char* value = tigetstr(capability);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

// The character set is the locale's; C and POSIX (and a locale that is not installed), whose
// ASCII would show every non-ASCII glyph as a blank, draw in UTF-8 instead. Only the character
// type is taken from the environment: numbers keep the C conventions.
void ChooseLocale() {
  const char* chosen = std::setlocale(LC_CTYPE, "");
  const bool plain = chosen == nullptr || std::strcmp(chosen, "C") == 0 || std::strcmp(chosen, "POSIX") == 0;
  if (plain && std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The wait for the rest of an escape sequence: ESCDELAY milliseconds when set to a number.
int EscapeDelayMs() {
  const char* value = std::getenv("ESCDELAY");
  if (value == nullptr || *value == '\0') return kEscapeDelayMs;
  char* end = nullptr;
  const long delay = std::strtol(value, &end, 10);
  if (*end != '\0' || delay < 0 || delay > 10'000) return kEscapeDelayMs;
  return static_cast<int>(delay);
}

// A capability's string without its padding ("$<5>"), for writing straight to the terminal.
std::string CapabilityText(const char* capability) {
  const char* value = tigetstr(capability);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  std::string text;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        p = close;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

std::string DescriptorProblem(int error) {
  return std::string("too many files are open to start (") + std::strerror(error) +
         "); the limit of open files (ulimit -n) is too low.";
}

bool OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

attr_t CursesAttributes(const CellStyle& style) {
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.underline) attributes |= A_UNDERLINE;
  if (style.reverse) attributes |= A_REVERSE;
  if (style.blink) attributes |= A_BLINK;
  return attributes;
}

std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += line.empty() ? word : " " + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

struct Terminal::Impl {
  std::optional<TerminalSignals> signals;
  SCREEN* screen = nullptr;
  FILE* in = nullptr;
  FILE* out = nullptr;
  bool ownsStreams = false;
  ColourSupport support = ColourSupport::None;
  bool alternateScreen = false;
  TerminalGlyphs glyphs = TerminalGlyphs::Utf8();
  int escapeDelayMs = kEscapeDelayMs;

  KeyDecoder decoder;
  std::deque<KeyEvent> keys;

  std::vector<uint8_t> cells;  // the picture last shown, for repainting after a resize and at the end
  ScreenView view;
  bool haveView = false;
  bool tooSmall = false;
  bool gone = false;
  bool closed = false;

  ~Impl() {
    if (ownsStreams) {
      if (in) std::fclose(in);
      if (out) std::fclose(out);
    }
  }

  [[noreturn]] void Gone() {
    gone = true;
    throw HostShutdown();
  }

  int NeededRows() const { return haveView ? view.rows : kPictureRows; }
  int NeededColumns() const { return haveView ? view.columns : kPictureColumns; }

  void Paint() {
    std::vector<cchar_t> row(static_cast<size_t>(view.columns));
    for (int r = 0; r < view.rows; ++r) {
      for (int c = 0; c < view.columns; ++c) {
        const size_t index = (static_cast<size_t>(r) * view.columns + c) * 2;
        CellStyle style = StyleOfAttribute(cells[index + 1], view.monochrome, support);
        const TerminalGlyphs::Glyph& shown = glyphs.OnScreen(cells[index]);
        // What the terminal will show is compared, not the cell: a blank stays one blank.
        const bool blank = !shown.lineDrawing && ShowsAsBlank(shown.character, style, support);
        if (blank) style = BlankStyle(style, support);
        const wchar_t glyph[2] = {static_cast<wchar_t>(blank ? U' ' : shown.character), L'\0'};
        attr_t attributes = CursesAttributes(style);
        if (shown.lineDrawing && !blank) attributes |= A_ALTCHARSET;
        setcchar(&row[static_cast<size_t>(c)], glyph, attributes, static_cast<short>(style.pair), nullptr);
      }
      mvwadd_wchnstr(stdscr, r, 0, row.data(), view.columns);
    }
    const bool cursorInside = view.cursorRow >= 0 && view.cursorRow < view.rows &&
                              view.cursorColumn >= 0 && view.cursorColumn < view.columns;
    const bool cursorShown = view.cursorVisible && cursorInside;
    curs_set(cursorShown ? 1 : 0);
    leaveok(stdscr, cursorShown ? FALSE : TRUE);  // a hidden cursor is not moved after each change
    if (cursorShown) wmove(stdscr, view.cursorRow, view.cursorColumn);
    wrefresh(stdscr);
  }

  void ShowNotice() {
    werase(stdscr);
    wattrset(stdscr, A_NORMAL);
    curs_set(0);
    const std::string notice = "The evaluator needs a terminal of at least " + std::to_string(NeededColumns()) +
                               " columns and " + std::to_string(NeededRows()) + " rows; this one has " +
                               std::to_string(COLS) + " x " + std::to_string(LINES) + ".";
    const auto lines = WrapWords(notice, std::max(COLS, 1));
    for (int i = 0; i < static_cast<int>(lines.size()) && i < LINES; ++i) {
      mvwaddnstr(stdscr, i, 0, lines[static_cast<size_t>(i)].c_str(), COLS);
    }
    wrefresh(stdscr);
  }

  // After a size change, or at the start: the picture when it fits, else the notice.
  void Layout() {
    tooSmall = LINES < NeededRows() || COLS < NeededColumns();
    if (tooSmall) {
      ShowNotice();
      return;
    }
    werase(stdscr);
    clearok(curscr, TRUE);  // the terminal may have rearranged its contents while resizing
    if (haveView) {
      Paint();
    } else {
      wrefresh(stdscr);
    }
  }

  void Resized() {
    winsize size{};
    if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resize_term(size.ws_row, size.ws_col);
    }
    Layout();
  }

  // Continued after a stop: the terminal's contents and the cursor are not what curses believes.
  void Retake() {
    const int visible = curs_set(1);
    if (visible == 1) curs_set(0);  // whichever it was, curses now sends the state it next sets
    clearok(curscr, TRUE);
    Resized();
  }

  // What the signals asked for since the last look; an end throws.
  void TakeSignals() {
    if (closed || gone) throw HostShutdown();
    if (signals->EndSignal() != 0) throw HostShutdown();
    if (signals->TakeContinued()) Retake();
    if (signals->TakeResize()) Resized();
  }

  KeyEvent PopKey() {
    const KeyEvent key = keys.front();
    keys.pop_front();
    return key;
  }

  // Decodes everything the terminal has sent so far, without waiting. False when nothing came.
  bool ReadAvailable() {
    bool any = false;
    for (;;) {
      errno = 0;
      wint_t received = 0;
      const int got = wget_wch(stdscr, &received);
      if (got == KEY_CODE_YES) {
        if (received == KEY_RESIZE) {
          Resized();
        } else {
          Accept(TerminalInput::Key(static_cast<int>(received)));
        }
      } else if (got == OK) {
        Accept(TerminalInput::Char(static_cast<char32_t>(received)));
      } else {
        if (errno == EIO || errno == EBADF || errno == ENXIO) Gone();
        return any;
      }
      any = true;
    }
  }

  void Accept(const TerminalInput& input) {
    std::vector<KeyEvent> decoded;
    decoder.Feed(input, decoded);
    if (tooSmall) return;  // typed blind while the notice is shown: dropped
    keys.insert(keys.end(), decoded.begin(), decoded.end());
  }
};

Terminal::Terminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Terminal::~Terminal() { Close(); }

std::unique_ptr<Terminal> Terminal::Open(std::string& problem) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) {
    problem = ProbeTerminalDescription(term, -1);
    return nullptr;
  }

  auto impl = std::make_unique<Impl>();
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    impl->in = stdin;
    impl->out = stdout;
  } else {
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    const int second = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (second < 0) {
      const int error = errno;
      if (fd >= 0) close(fd);
      problem = OutOfDescriptors(error)
                    ? DescriptorProblem(error)
                    : std::string("there is no terminal to run in: standard input or output is redirected and "
                                  "/dev/tty cannot be opened (") + std::strerror(error) + ").";
      return nullptr;
    }
    impl->out = fdopen(fd, "w");
    impl->in = fdopen(second, "r");
    impl->ownsStreams = true;
    if (impl->in == nullptr || impl->out == nullptr) {
      problem = "the terminal /dev/tty cannot be used.";
      if (impl->in == nullptr) close(second);
      if (impl->out == nullptr) close(fd);
      return nullptr;
    }
  }

  problem = ProbeTerminalDescription(term, fileno(impl->out));
  if (!problem.empty()) return nullptr;

  ChooseLocale();
  impl->glyphs = TerminalGlyphs::ForCurrentLocale();
  impl->escapeDelayMs = EscapeDelayMs();
  impl->signals.emplace();  // before curses starts, which leaves handled signals alone
  if (impl->signals->wakeFd() < 0) {
    problem = DescriptorProblem(errno);
    return nullptr;
  }
  // curses opens the terminal description once more: without a descriptor to spare it would
  // fail as if the terminal type were unknown.
  const int spare = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (spare < 0) {
    problem = OutOfDescriptors(errno) ? DescriptorProblem(errno) : std::string("/dev/null cannot be opened.");
    return nullptr;
  }
  close(spare);
  termios shellModes{};
  tcgetattr(fileno(impl->in), &shellModes);
  use_env(FALSE);    // the size is the terminal's own, whatever COLUMNS and LINES say
  use_tioctl(TRUE);
  // Direct colour when COLORTERM asks for it and a description for it exists; otherwise TERM's.
  const std::string direct = DirectColourDescription(term, std::getenv("COLORTERM"), fileno(impl->out));
  const std::string termName = direct.empty() ? std::string(term) : direct;
  errno = 0;
  impl->screen = newterm(termName.c_str(), impl->out, impl->in);
  if (impl->screen == nullptr) {
    problem = OutOfDescriptors(errno) ? DescriptorProblem(errno)
                                      : std::string("the terminal TERM=") + term + " cannot be started.";
    return nullptr;
  }
  set_term(impl->screen);
  raw();
  nonl();
  noecho();
  intrflush(stdscr, FALSE);
  // The key decoder reads escape sequences itself, so one wait decides a lone Esc.
  keypad(stdscr, FALSE);
  wtimeout(stdscr, 0);  // reads never block: the wait is poll() on the terminal and the signals
  impl->alternateScreen = HasString("smcup") && HasString("rmcup");

  if (has_colors()) {
    start_color();
    // A direct-colour description takes colour values, never palette numbers, whatever COLORTERM says.
    if (COLORS >= 0x1000000 && COLOR_PAIRS >= PairCount(ColourSupport::Direct)) {
      impl->support = ColourSupport::Direct;
    } else if (COLORS >= 256 && COLOR_PAIRS >= PairCount(ColourSupport::Palette256)) {
      impl->support = ColourSupport::Palette256;
    } else if (COLORS >= 16 && COLOR_PAIRS >= PairCount(ColourSupport::Sixteen)) {
      impl->support = ColourSupport::Sixteen;
    } else if (COLORS >= 8 && COLOR_PAIRS >= PairCount(ColourSupport::Eight)) {
      impl->support = ColourSupport::Eight;
    }
    const ColourSupport support = impl->support;
    const int foregrounds = support == ColourSupport::Eight ? 8 : 16;
    if (support != ColourSupport::None) {
      for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < foregrounds; ++foreground) {
          const int pair = PairNumber(foreground, background, support);
          if (pair != 0) {
            init_extended_pair(pair, TerminalColour(foreground, support), TerminalColour(background, support));
          }
        }
      }
    }
    if (DefaultPairIsTheTerminals(support)) {
      // Pair 0 stays the terminal's own, so the reset after every refresh is short; what is
      // erased is light grey on black even on a light terminal theme.
      assume_default_colors(-1, -1);
      wbkgdset(stdscr, static_cast<chtype>(COLOR_PAIR(PairNumber(COLOR_WHITE, COLOR_BLACK, support))) | ' ');
    } else {
      // Light grey on black even on a light terminal theme.
      assume_default_colors(TerminalColour(COLOR_WHITE, support), TerminalColour(COLOR_BLACK, support));
    }
  }
  impl->Layout();
  termios programModes{};
  tcgetattr(fileno(impl->in), &programModes);
  const std::string leave = CapabilityText("sgr0") + CapabilityText("cnorm") +
                            (impl->alternateScreen ? CapabilityText("rmcup") : std::string());
  const std::string enter = impl->alternateScreen ? CapabilityText("smcup") : std::string();
  impl->signals->Arm(fileno(impl->out), shellModes, programModes, leave, enter);
  return std::make_unique<Terminal>(std::move(impl));
}

void Terminal::Show(const ScreenView& view) {
  Impl& t = *impl_;
  if (t.closed) return;
  const size_t needed = static_cast<size_t>(std::max(view.rows, 0)) * std::max(view.columns, 0) * 2;
  if (view.rows <= 0 || view.columns <= 0 || view.cells.size() < needed) return;
  const bool sizeChanged = !t.haveView || view.rows != t.view.rows || view.columns != t.view.columns;
  t.cells.assign(view.cells.begin(), view.cells.begin() + static_cast<std::ptrdiff_t>(needed));
  t.view = view;
  t.view.cells = t.cells;
  t.haveView = true;
  if (sizeChanged) {
    t.Layout();
  } else if (!t.tooSmall) {
    t.Paint();
  }
}

std::optional<KeyEvent> Terminal::NextKey(int timeoutMs) {
  Impl& t = *impl_;
  const auto start = std::chrono::steady_clock::now();
  auto remaining = [&]() -> int {
    if (timeoutMs < 0) return -1;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start).count();
    return static_cast<int>(std::max<long long>(0, timeoutMs - spent));
  };
  int fruitlessReads = 0;
  for (;;) {
    t.TakeSignals();
    if (!t.keys.empty()) return t.PopKey();
    if (t.ReadAvailable()) {
      fruitlessReads = 0;
      continue;
    }

    int wait = remaining();
    if (t.decoder.Pending()) {
      // The rest of an escape sequence, whatever the caller's limit; each byte that arrives
      // starts the wait anew, so a sequence still coming in is never cut short.
      wait = t.escapeDelayMs;
    } else if (wait == 0) {
      return std::nullopt;
    }
    pollfd watched[2] = {{fileno(t.in), POLLIN, 0}, {t.signals->wakeFd(), POLLIN, 0}};
    const int ready = poll(watched, 2, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      t.Gone();
    }
    if (watched[1].revents != 0) t.signals->Drain();
    if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) t.Gone();
    if (ready == 0 && t.decoder.Pending()) t.Accept(TerminalInput::Quiet());
    if ((watched[0].revents & POLLIN) != 0 && ++fruitlessReads > kFruitlessReadsBeforeGone) t.Gone();
  }
}

std::optional<KeyEvent> Terminal::ArrivedKey() {
  Impl& t = *impl_;
  t.TakeSignals();
  if (t.keys.empty()) t.ReadAvailable();
  if (t.keys.empty()) return std::nullopt;
  return t.PopKey();
}

void Terminal::Bell() {
  if (!impl_->closed && !impl_->gone) beep();
}

bool Terminal::HasColours() const { return impl_->support != ColourSupport::None; }

int Terminal::ShutdownSignal() const {
  const int received = impl_->signals ? impl_->signals->EndSignal() : 0;
  if (received != 0) return received;
  return impl_->gone ? SIGHUP : 0;
}

void Terminal::Close() {
  Impl& t = *impl_;
  if (t.closed) return;
  t.closed = true;
  if (t.screen == nullptr) return;
  std::string picture;
  if (t.haveView) picture = LastPictureText(t.view, COLS, t.support, !t.alternateScreen, t.glyphs);
  t.signals->Disarm();
  endwin();
  tcflush(fileno(t.in), TCIFLUSH);  // keys typed and replies sent after the last read stay out of the shell
  if (!t.gone && !picture.empty()) {
    std::fwrite(picture.data(), 1, picture.size(), t.out);
    std::fflush(t.out);
  }
  delscreen(t.screen);
  t.screen = nullptr;
}

}  // namespace rlx::host
