/*
 * Shows a picture of character and attribute cells on a curses terminal and gives back BIOS keys.
 * Open checks the terminal, installs the signal handlers and starts curses; Show keeps a copy of
 * the picture and paints it; NextKey waits for input and is also where resizes and end signals are
 * acted on. They share Impl, whose tooSmall flag replaces the picture with a notice until the
 * window is large enough. Once closed or gone is set, NextKey throws HostShutdown. Close gives the
 * terminal back and has to run while the streams are still open.
 */
#include "host/terminal.h"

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

#include "host/attribute_colours.h"
#include "host/cp437.h"
#include "host/key_decoder.h"
#include "host/last_picture.h"
#include "host/terminal_signals.h"
#include "host/terminfo_probe.h"

namespace rlx::host {
namespace {

// Used twice: as curses' own escape delay, and in NextKey as the silence after which a
// half-received sequence counts as ended.
constexpr int kEscapeDelayMs = 25;
// The size required of the terminal until the first Show brings a picture with its own.
constexpr int kPictureRows = 25;
constexpr int kPictureColumns = 80;
// Reads that keep finding the terminal readable but give nothing: its input has failed for good.
constexpr int kFruitlessReadsBeforeGone = 100;

// Key strings of common terminals that a near-miss TERM may not list.
struct KeyString {
  const char* sequence;
  int code;
};
constexpr KeyString kKeyVariants[] = {
    {"\x1b[1~", KEY_HOME}, {"\x1b[7~", KEY_HOME}, {"\x1b[H", KEY_HOME}, {"\x1bOH", KEY_HOME},
    {"\x1b[4~", KEY_END}, {"\x1b[8~", KEY_END}, {"\x1b[F", KEY_END}, {"\x1bOF", KEY_END},
    {"\x1b[5~", KEY_PPAGE}, {"\x1b[6~", KEY_NPAGE}, {"\x1b[2~", KEY_IC}, {"\x1b[3~", KEY_DC},
    {"\x1bOP", KEY_F(1)}, {"\x1bOQ", KEY_F(2)}, {"\x1bOR", KEY_F(3)}, {"\x1bOS", KEY_F(4)},
    {"\x1b[11~", KEY_F(1)}, {"\x1b[12~", KEY_F(2)}, {"\x1b[13~", KEY_F(3)}, {"\x1b[14~", KEY_F(4)},
    {"\x1b[[A", KEY_F(1)}, {"\x1b[[B", KEY_F(2)}, {"\x1b[[C", KEY_F(3)}, {"\x1b[[D", KEY_F(4)},
    {"\x1b[[E", KEY_F(5)},
    {"\x1b[A", KEY_UP}, {"\x1b[B", KEY_DOWN}, {"\x1b[C", KEY_RIGHT}, {"\x1b[D", KEY_LEFT},
    {"\x1bOA", KEY_UP}, {"\x1bOB", KEY_DOWN}, {"\x1bOC", KEY_RIGHT}, {"\x1bOD", KEY_LEFT},
    {"\x1b[Z", KEY_BTAB}, {"\x1b\t", KEY_BTAB},
};

// tigetstr has two failure values: null for a capability the terminal lacks, and -1 for a name
// that is not a string capability.
bool HasString(const char* capability) {
  const char* value = tigetstr(capability);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

// Wide glyphs need a UTF-8 locale; without one ncursesw shows every non-ASCII glyph as a blank.
// Only the character type is taken from the environment: numbers keep the C conventions.
void ChooseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

attr_t CursesAttributes(const CellStyle& style) {
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.underline) attributes |= A_UNDERLINE;
  if (style.reverse) attributes |= A_REVERSE;
  if (style.blink) attributes |= A_BLINK;
  return attributes;
}

// Breaks only at blanks. With width 10, "at least 80" gives "at least" and "80", because 8 + 1 + 2
// is 11. A word longer than the width gets a line of its own, which ShowNotice cuts at the screen
// edge.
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

// The signals member is declared first and so destroyed last: the handlers stay in place until the
// destructor has closed the streams.
struct Terminal::Impl {
  std::optional<TerminalSignals> signals;
  SCREEN* screen = nullptr;
  FILE* in = nullptr;
  FILE* out = nullptr;
  // True only for streams opened on /dev/tty; stdin and stdout are not closed here.
  bool ownsStreams = false;
  ColourSupport support = ColourSupport::None;
  bool alternateScreen = false;

  KeyDecoder decoder;
  std::deque<BiosKey> keys;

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

  // For a terminal that no longer works. The flag makes later NextKey calls throw at once, keeps
  // Close from writing the picture and makes ShutdownSignal answer SIGHUP.
  [[noreturn]] void Gone() {
    gone = true;
    throw HostShutdown();
  }

  int NeededRows() const { return haveView ? view.rows : kPictureRows; }
  int NeededColumns() const { return haveView ? view.columns : kPictureColumns; }

  // Needs a stored view and a window at least as large; Layout and Show check both before calling.
  void Paint() {
    std::vector<cchar_t> row(static_cast<size_t>(view.columns));
    for (int r = 0; r < view.rows; ++r) {
      for (int c = 0; c < view.columns; ++c) {
        // Each cell is two bytes, character then attribute: row 1, column 2 of an 80-column
        // picture is (80 + 2) * 2 = 164, with its attribute at 165.
        const size_t index = (static_cast<size_t>(r) * view.columns + c) * 2;
        const CellStyle style = StyleOfAttribute(cells[index + 1], view.monochrome, support);
        const wchar_t glyph[2] = {
            static_cast<wchar_t>(style.invisible ? U' ' : Cp437Glyph(cells[index])), L'\0'};
        setcchar(&row[static_cast<size_t>(c)], glyph, CursesAttributes(style),
                 static_cast<short>(style.pair), nullptr);
      }
      // This call neither wraps nor advances the cursor, so filling the bottom right cell cannot
      // scroll the screen.
      mvwadd_wchnstr(stdscr, r, 0, row.data(), view.columns);
    }
    const bool cursorInside = view.cursorRow >= 0 && view.cursorRow < view.rows &&
                              view.cursorColumn >= 0 && view.cursorColumn < view.columns;
    curs_set(view.cursorVisible && cursorInside ? 1 : 0);
    // Comes after the rows, since painting each of them moves the window's cursor, and wrefresh
    // leaves the terminal's cursor where the window's is.
    if (cursorInside) wmove(stdscr, view.cursorRow, view.cursorColumn);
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
      // resize_term, unlike resizeterm, queues no KEY_RESIZE, which NextKey would answer with yet
      // another Resized. If the size cannot be read, Layout goes on with the old one.
      resize_term(size.ws_row, size.ws_col);
    }
    Layout();
  }

  void Accept(const TerminalInput& input) {
    std::vector<BiosKey> decoded;
    // The decoder is fed even when the keys will be dropped, so that its state keeps pace with the
    // input.
    decoder.Feed(input, decoded);
    if (tooSmall) return;  // typed blind while the notice is shown: dropped
    keys.insert(keys.end(), decoded.begin(), decoded.end());
  }
};

Terminal::Terminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Close writes to the terminal, so it comes before impl_ and the streams in it are destroyed.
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
    // Input and output each get a descriptor, because both streams are closed with fclose and each
    // closes its own.
    const int second = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (second < 0) {
      problem = std::string("there is no terminal to run in: standard input or output is redirected and "
                            "/dev/tty cannot be opened (") + std::strerror(errno) + ").";
      if (fd >= 0) close(fd);
      return nullptr;
    }
    impl->out = fdopen(fd, "w");
    impl->in = fdopen(second, "r");
    // Set before the check, so that on failure the Impl destructor closes whichever stream was
    // made; only a descriptor that got no stream is closed by hand below.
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

  // Has to precede newterm, as curses works with the locale the program has already set.
  ChooseUtf8Locale();
  impl->signals.emplace();  // before curses starts, which leaves handled signals alone
  impl->screen = newterm(term, impl->out, impl->in);
  if (impl->screen == nullptr) {
    problem = std::string("the terminal TERM=") + term + " cannot be started.";
    return nullptr;
  }
  set_term(impl->screen);
  raw();
  nonl();
  noecho();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  wtimeout(stdscr, 0);  // reads never block: the wait is poll() on the terminal and the signals
  for (const KeyString& variant : kKeyVariants) {
    // key_defined answers 0 only for a string that is neither bound nor the beginning of a longer
    // bound one, so the terminal's own description wins over this table.
    if (key_defined(variant.sequence) == 0) define_key(variant.sequence, variant.code);
  }
  impl->alternateScreen = HasString("smcup") && HasString("rmcup");

  if (has_colors()) {
    start_color();
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);  // black even on a light terminal theme
    // Both colours and pairs have to suffice for a level; a terminal that meets neither test keeps
    // ColourSupport::None even though it has colours.
    if (COLORS >= 16 && COLOR_PAIRS >= PairCount(ColourSupport::Sixteen)) {
      impl->support = ColourSupport::Sixteen;
    } else if (COLORS >= 8 && COLOR_PAIRS >= PairCount(ColourSupport::Eight)) {
      impl->support = ColourSupport::Eight;
    }
    const int foregrounds = impl->support == ColourSupport::Sixteen ? 16 : 8;
    if (impl->support != ColourSupport::None) {
      for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < foregrounds; ++foreground) {
          const int pair = PairNumber(foreground, background, impl->support);
          // Pair 0 is the default pair, set to white on black above, so it is not initialised
          // here.
          if (pair != 0) {
            init_pair(static_cast<short>(pair), static_cast<short>(foreground), static_cast<short>(background));
          }
        }
      }
    }
  }
  impl->Layout();
  return std::make_unique<Terminal>(std::move(impl));
}

void Terminal::Show(const ScreenView& view) {
  Impl& t = *impl_;
  if (t.closed) return;
  const size_t needed = static_cast<size_t>(std::max(view.rows, 0)) * std::max(view.columns, 0) * 2;
  // A view without area or with too few cells is ignored and the previous picture stays. A 25 x 80
  // picture needs 4000 bytes.
  if (view.rows <= 0 || view.columns <= 0 || view.cells.size() < needed) return;
  const bool sizeChanged = !t.haveView || view.rows != t.view.rows || view.columns != t.view.columns;
  t.cells.assign(view.cells.begin(), view.cells.begin() + static_cast<std::ptrdiff_t>(needed));
  t.view = view;
  // Points the kept view at Impl's copy, so that repaints after a resize do not depend on the
  // caller's cells. It has to follow the assign, which may move the buffer.
  t.view.cells = t.cells;
  t.haveView = true;
  if (sizeChanged) {
    t.Layout();
  } else if (!t.tooSmall) {
    t.Paint();
  }
}

// A negative limit waits without end, and 0 takes only what is already there. Expiry gives an
// empty result from the next pass of the loop, when remaining() has reached 0.
std::optional<BiosKey> Terminal::NextKey(int timeoutMs) {
  Impl& t = *impl_;
  if (t.closed || t.gone) throw HostShutdown();
  const auto start = std::chrono::steady_clock::now();
  auto remaining = [&]() -> int {
    if (timeoutMs < 0) return -1;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start).count();
    return static_cast<int>(std::max<long long>(0, timeoutMs - spent));
  };
  int fruitlessReads = 0;
  for (;;) {
    // Signals are looked at before queued keys, so a request to end is not held up by typing
    // ahead. One arriving after this check leaves a byte in the pipe, and the poll below returns
    // at once.
    if (t.signals->EndSignal() != 0) throw HostShutdown();
    if (t.signals->TakeResize()) t.Resized();
    if (!t.keys.empty()) {
      const BiosKey key = t.keys.front();
      t.keys.pop_front();
      return key;
    }

    // wget_wch returns ERR both for no input and for a failed read. Only errno tells them apart,
    // so a stale value must not remain.
    errno = 0;
    wint_t received = 0;
    const int got = wget_wch(stdscr, &received);
    if (got == KEY_CODE_YES) {
      fruitlessReads = 0;
      if (received == KEY_RESIZE) {
        t.Resized();
      } else {
        t.Accept(TerminalInput::Key(static_cast<int>(received)));
      }
      continue;
    }
    if (got == OK) {
      fruitlessReads = 0;
      t.Accept(TerminalInput::Char(static_cast<char32_t>(received)));
      continue;
    }
    if (errno == EIO || errno == EBADF || errno == ENXIO) t.Gone();

    int wait = remaining();
    if (t.decoder.Pending()) {
      // Applies even when the caller's limit is 0, as an Esc key and the start of a sequence look
      // alike until this time has passed.
      wait = kEscapeDelayMs;  // the rest of an escape sequence, whatever the caller's limit
    } else if (wait == 0) {
      return std::nullopt;
    }
    pollfd watched[2] = {{fileno(t.in), POLLIN, 0}, {t.signals->wakeFd(), POLLIN, 0}};
    const int ready = poll(watched, 2, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      t.Gone();
    }
    // Draining after the wait loses nothing: the handler sets its flag before writing the byte,
    // and the loop checks the flags again.
    if (watched[1].revents != 0) t.signals->Drain();
    if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) t.Gone();
    if (ready == 0 && t.decoder.Pending()) t.Accept(TerminalInput::Quiet());
    // Counts wakeups for input that yielded no key; any character or key code resets the count, so
    // only an unbroken run of them ends the wait.
    if ((watched[0].revents & POLLIN) != 0 && ++fruitlessReads > kFruitlessReadsBeforeGone) t.Gone();
  }
}

void Terminal::Bell() {
  if (!impl_->closed && !impl_->gone) beep();
}

// A signal really received takes precedence; a terminal lost without one counts as a hang-up.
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
  // Composed before endwin, while the curses screen is still active, but written after it, so that
  // the text lands on the restored normal screen.
  if (t.haveView) picture = LastPictureText(t.view, COLS, t.support, !t.alternateScreen);
  endwin();
  if (!t.gone && !picture.empty()) {
    std::fwrite(picture.data(), 1, picture.size(), t.out);
    std::fflush(t.out);
  }
  delscreen(t.screen);
  t.screen = nullptr;
}

}  // namespace rlx::host
